#pragma once
// A text box that shows "*" for every character typed (the password boxes).
class QLineEdit;

void showStars(QLineEdit* box);
