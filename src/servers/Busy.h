#pragma once
// The progress window holds the one socket and the one download. While it has work in
// progress, nothing may take it for other work: the user is told that Ravenwire is busy instead.
class Prompter;
class frmWS;

// True (and the user told) while any download, import or posting run is under way.
bool refusedWhileBusy(const frmWS& ws, Prompter& prompter);

// True (and the user told) while the catalogue of server `serverID` is being downloaded or
// imported.
bool refusedWhileFetching(frmWS& ws, Prompter& prompter, int serverID);
