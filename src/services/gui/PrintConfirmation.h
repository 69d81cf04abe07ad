#pragma once

// Confirms the print dialog titled "打印" that is about to open: half a second after this
// call the first such dialog on screen is accepted and minimised. Nothing happens when
// none is there by then. Any thread may call it.
void StartPrintConfirmation();
