#pragma once

// Lets the event loop end the run in order when the system asks the process to end
// (SIGTERM at log-out or from a service manager, SIGINT, SIGHUP). By default such a
// signal kills the process at once, with transfers and print jobs cut mid-way.
namespace TerminationSignal {

// A descriptor that becomes readable once such a request arrives, for a socket notifier;
// -1 where the system asks by closing the windows instead (Windows) or it cannot be set up.
int Watch();

} // namespace TerminationSignal
