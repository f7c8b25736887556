#pragma once
// The main window. (A plain frame for now; the signed-in/out views, side bar and actions come next.)
#include <QMainWindow>

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};
