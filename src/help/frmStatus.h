#pragma once
// The status box: one line of text shown while a slow database task runs. Its users set
// lblStatus, show it, let events run so it is painted, and close it when the task is over.
#include <QWidget>

class QLabel;

class frmStatus : public QWidget {
    Q_OBJECT
public:
    explicit frmStatus(QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel* lblStatus;

protected:
    void showEvent(QShowEvent* event) override;
};
