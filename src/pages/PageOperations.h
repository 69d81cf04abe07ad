#pragma once

class CVelmoView;

// Opens a new, blank page tab; returns its view, or null when none became active.
CVelmoView* OpenNewPage();
