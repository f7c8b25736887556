#pragma once
// The splash window shown modally at start-up while a preparation thread walks its progress
// bar through three captions and then closes it (app/InitializeThread.h).
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* ProgressLable = nullptr;

    void applyCaption(const QString& caption);
    void applyPercent(int percent);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Creates and starts the preparation thread; may throw.
    virtual void startPreparation();

private:
    bool m_started = false;
};
