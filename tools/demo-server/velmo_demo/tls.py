"""HTTPS for the demo: an authority and a server certificate made at start with the openssl
command line, for the loopback names only."""

import ipaddress
import os
import ssl
import subprocess

AUTHORITY = "ca.pem"
CERTIFICATE = "server.pem"
KEY = "server-key.pem"
DAYS = "30"


class TlsError(Exception):
    pass


def _openssl(*arguments):
    try:
        subprocess.run(("openssl",) + arguments, check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError) as error:
        detail = getattr(error, "stderr", b"") or b""
        raise TlsError("openssl %s failed: %s %s" % (arguments[0], error, detail.decode("utf-8", "replace")))


def make_certificates(folder, hosts):
    """Writes ca.pem (the authority a client is to trust), server.pem and server-key.pem
    for hosts (IP addresses and names) into folder; the authority's key is deleted."""
    os.makedirs(folder, exist_ok=True)
    authority_key = os.path.join(folder, "ca-key.pem")
    request = os.path.join(folder, "server.csr")
    extensions = os.path.join(folder, "server.ext")
    authority = os.path.join(folder, AUTHORITY)
    names = ",".join(("IP:" if _is_address(host) else "DNS:") + host for host in hosts)
    try:
        _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", DAYS,
                 "-subj", "/CN=Velmo Demo Authority", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", authority_key, "-out", authority)
        _openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                 "-subj", "/CN=" + hosts[0], "-keyout", os.path.join(folder, KEY), "-out", request)
        with open(extensions, "w", encoding="ascii") as stream:
            stream.write("subjectAltName=%s\nextendedKeyUsage=serverAuth\n" % names)
        _openssl("x509", "-req", "-in", request, "-CA", authority, "-CAkey", authority_key, "-set_serial", "1",
                 "-days", DAYS, "-extfile", extensions, "-out", os.path.join(folder, CERTIFICATE))
    finally:
        for leftover in (authority_key, request, extensions):
            if os.path.exists(leftover):
                os.remove(leftover)
    return authority


def _is_address(host):
    try:
        ipaddress.ip_address(host)
        return True
    except ValueError:
        return False


def server_context(folder):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, CERTIFICATE), os.path.join(folder, KEY))
    return context


def serve_https(server, folder):
    """Wraps the listening socket; each connection's handshake runs on its own thread, at
    its first read, so that a client that never speaks holds up nobody else."""
    server.socket = server_context(folder).wrap_socket(server.socket, server_side=True,
                                                       do_handshake_on_connect=False)
