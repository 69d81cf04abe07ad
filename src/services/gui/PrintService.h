#pragma once

// The print worker of the process: takes the queued print jobs one at a time, prints them
// and tells the page that is current then how each went.

// Starts the worker; start-up does this last.
void StartPrintWorker();
// Stops the page services' threads before the application goes: the print worker (the
// job in progress is abandoned) and the imports; whoever waits for the user-interface
// thread gets no answer from now on.
void StopPageServices();
