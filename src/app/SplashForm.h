#pragma once
// The splash window shown modally at start-up while a preparation thread walks its progress
// bar through three captions and then closes it.
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class TSplashForm;

class InitializeThread : public QThread {
    Q_OBJECT
public:
    explicit InitializeThread(TSplashForm* splash);
    QString ss; // caption to show
    int pp = 0; // percentage to show

    // The pause after a step; 500 ms in the program, shorter in tests.
    static void setPauseMs(int ms);
    // Tests watch the pauses: called on the preparation thread in place of each pause.
    static void setPauseObserver(std::function<void(int ms)> observer);
    // Threads of this kind still running (tests wait for zero before they end).
    static int runningCount();

protected:
    void run() override;

private:
    void showCaption(const QString& caption);
    void showPercent(int percent);
    void closeSplash();
    void pause();
    // Runs the update on the user-interface thread and waits until it has been applied. The
    // update reaches the splash only while it still exists.
    template <class F>
    void handOver(F update);

    QPointer<TSplashForm> splash_;
    static std::atomic<int> pauseMs_;
    static std::atomic<int> running_;
    static std::function<void(int)> pauseObserver_;
};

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
    bool started_ = false;
};
