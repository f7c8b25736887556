#pragma once
// The preparation thread of start-up: walks the splash window's progress bar through three
// captions, pausing after each, and then closes the splash.
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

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

    QPointer<TSplashForm> m_splash;
    static std::atomic<int> m_pauseMs;
    static std::atomic<int> m_running;
    static std::function<void(int)> m_pauseObserver;
};
