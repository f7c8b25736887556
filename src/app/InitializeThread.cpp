/*
 * Drives the splash window from a worker thread. Each step stores its caption or percentage in ss
 * or pp, hands a copy to the user-interface thread and blocks until the splash has applied it. The
 * pause length, the pause observer and the running count are shared by every thread of this kind,
 * and the object deletes itself once the thread finishes.
 */
#include "app/InitializeThread.h"
#include "app/SplashForm.h"

#include <QCoreApplication>
#include <QMetaObject>

std::atomic<int> InitializeThread::m_pauseMs{500};
std::atomic<int> InitializeThread::m_running{0};
std::function<void(int)> InitializeThread::m_pauseObserver;

InitializeThread::InitializeThread(TSplashForm* splash) : m_splash(splash)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater); // frees itself
}

void InitializeThread::setPauseMs(int ms) { m_pauseMs = ms; }
int InitializeThread::runningCount() { return m_running; }

template <class F>
void InitializeThread::handOver(F update)
{
    QPointer<TSplashForm> splash = m_splash;
    // Because this blocks until the update has run, it must never be called on the user-interface
    // thread itself, or it would wait on itself.
    QMetaObject::invokeMethod(
        qApp, [splash, update] { if (splash) update(splash.data()); }, Qt::BlockingQueuedConnection);
}

void InitializeThread::showCaption(const QString& caption)
{
    ss = caption;
    handOver([text = ss](TSplashForm* s) { s->applyCaption(text); });
}

void InitializeThread::showPercent(int percent)
{
    pp = percent;
    handOver([value = pp](TSplashForm* s) { s->applyPercent(value); });
}

void InitializeThread::closeSplash()
{
    handOver([](TSplashForm* s) { s->close(); });
}

void InitializeThread::setPauseObserver(std::function<void(int ms)> observer) { m_pauseObserver = std::move(observer); }

void InitializeThread::pause()
{
    if (m_pauseObserver)
        m_pauseObserver(m_pauseMs);
    QThread::msleep(static_cast<unsigned long>(m_pauseMs.load()));
}

void InitializeThread::run()
{
    // Five pauses follow, about 2.5 s at the default 500 ms.
    ++m_running;
    showCaption(QStringLiteral("بررسي صحت داده ها"));
    showPercent(10);
    pause();
    showPercent(30);
    pause();
    showCaption(QStringLiteral("بررسي نيازهاي ضروري"));
    showPercent(65);
    showPercent(80);
    pause();
    showCaption(QStringLiteral("آماده سازي نهايي"));
    showPercent(90);
    pause();
    showPercent(100);
    pause();
    closeSplash();
    --m_running;
}
