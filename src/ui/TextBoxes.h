#pragma once
// Behaviours shared by the program's text boxes: selecting the whole text on focus, and
// discarding typed apostrophes and double quotes in boxes whose text reaches the database or
// an article header.
class QLineEdit;
class QWidget;

// Selects the whole text of the box, so that typing replaces it.
void highlight(QLineEdit* box);

// Makes the box select its whole text each time it gains the focus.
void highlightOnFocus(QLineEdit* box);

// Makes the box (a line or multi-line text box) discard a typed apostrophe or double quote.
// Only key presses are filtered: pasted text is kept as it is.
void discardTypedQuotes(QWidget* box);
