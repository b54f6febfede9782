#pragma once
// The about box shown by a click on the main window's logo.
class Prompter;

void showAboutBox(Prompter& prompter);
