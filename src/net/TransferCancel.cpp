#include "net/TransferCancel.h"

#include <curl/curl.h>

void CTransferCancel::Cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_lock);
    // The transfer may be waiting for the network; it sees the flag as soon as it wakes.
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void CTransferCancel::Attach(void* multi)
{
    std::lock_guard lock(m_lock);
    m_multi = multi;
}

void CTransferCancel::Detach()
{
    std::lock_guard lock(m_lock);
    m_multi = nullptr;
}
