#pragma once

#include <cstddef>
#include <streambuf>

// Takes the text and drops it: what is measured is making it, not storing it.
class CDiscardBuffer : public std::streambuf {
public:
    std::size_t Bytes() const { return m_bytes; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_bytes += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override
    {
        ++m_bytes;
        return c;
    }

private:
    std::size_t m_bytes = 0;
};
