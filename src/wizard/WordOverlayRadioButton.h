#pragma once
// An option button whose caption keeps one word free: the caption is drawn with a gap where
// the word stands (found without regard to case), and a label of the caller's (bold, coloured)
// is laid over the gap. text() stays the whole caption.
#include <QRadioButton>

class QLabel;

class WordOverlayRadioButton : public QRadioButton {
    Q_OBJECT
public:
    WordOverlayRadioButton(const QString& caption, const QString& word, QWidget* parent);

    // Lays `label` (a child of this button) over the word's place.
    void setOverlay(QLabel* label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textArea() const;
    int gapWidth() const;
    void placeOverlay();

    QString before_;
    QString after_;
    QLabel* overlay_ = nullptr;
};
