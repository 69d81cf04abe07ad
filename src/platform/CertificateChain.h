#pragma once

#include <string>
#include <vector>

// Whether a server's certificate chain (DER; the server's own certificate first, then the
// intermediates it sent) leads to an authority of caFile (PEM), is meant for a server,
// is in date and names host (a DNS name, or an IP address as text). False for anything
// that cannot be read.
bool CertificateChainVerifies(const std::vector<std::string>& derChain, const std::string& host,
                              const std::string& caFile);
