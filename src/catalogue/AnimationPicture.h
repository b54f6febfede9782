#pragma once
// One frame of the progress window's animations, painted in code: a radar dish whose sweep turns
// (network activity) or a database drum that fills (the import).
#include <QWidget>

class AnimationPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Network, Import };
    AnimationPicture(Kind kind, int frame, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintNetwork(class QPainter& p, const QRectF& r) const;
    void paintImport(class QPainter& p, const QRectF& r) const;

    Kind kind_;
    int frame_;
};
