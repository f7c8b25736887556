#include "app/InitializeThread.h"
#include "app/SplashForm.h"

#include <QCoreApplication>
#include <QMetaObject>

std::atomic<int> InitializeThread::pauseMs_{500};
std::atomic<int> InitializeThread::running_{0};
std::function<void(int)> InitializeThread::pauseObserver_;

InitializeThread::InitializeThread(TSplashForm* splash) : splash_(splash)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater); // frees itself
}

void InitializeThread::setPauseMs(int ms) { pauseMs_ = ms; }
int InitializeThread::runningCount() { return running_; }

template <class F>
void InitializeThread::handOver(F update)
{
    QPointer<TSplashForm> splash = splash_;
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

void InitializeThread::setPauseObserver(std::function<void(int ms)> observer) { pauseObserver_ = std::move(observer); }

void InitializeThread::pause()
{
    if (pauseObserver_)
        pauseObserver_(pauseMs_);
    QThread::msleep(static_cast<unsigned long>(pauseMs_.load()));
}

void InitializeThread::run()
{
    ++running_;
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
    --running_;
}
