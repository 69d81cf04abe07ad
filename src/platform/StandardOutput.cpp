/*
 * Flushes what stdout has buffered, then turns off newline translation; outside Windows it does
 * nothing.
 */
#include "platform/StandardOutput.h"

#ifdef _WIN32
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#endif

namespace StandardOutput {

#ifdef _WIN32

void UseBinaryMode()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

#else

void UseBinaryMode() {}

#endif

} // namespace StandardOutput
