/*
 * Builds a fixed-size frameless splash: a painted gradient picture, a progress bar, and a caption
 * label laid over the bar. applyCaption and applyPercent update those two widgets. The first
 * showing starts the preparation thread. If the thread cannot be started, the error is shown in a
 * message box and the splash closes itself, so the caller's exec() still returns.
 */
#include "app/SplashForm.h"
#include "app/InitializeThread.h"
#include "app/ErrorReport.h"
#include "app/Fonts.h"
#include "service/QuillonError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {
QPixmap splashArtwork(QSize size)
{
    // A new QPixmap holds undefined pixels; the fillRect below covers the whole of it before any
    // text is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0, QColor(0xF4, 0xF9, 0xFF));
    bg.setColorAt(1, QColor(0xD6, 0xEB, 0xFF));
    p.fillRect(pixmap.rect(), bg);
    p.setPen(QColor(0x00, 0x37, 0x55));
    p.setFont(Quillon::UiFont(QStringLiteral("B Titr"), 30, true));
    // Both titles fall between y 40 and 140, above the progress bar, which starts at y 192.
    p.drawText(QRect(0, 40, size.width(), 60), Qt::AlignCenter, QStringLiteral("Halvora"));
    p.setFont(Quillon::UiFont(QStringLiteral("B Titr"), 14, true));
    p.drawText(QRect(0, 100, size.width(), 40), Qt::AlignCenter, QStringLiteral("پنل فروشگاه"));
    return pixmap;
}
} // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(463, 267); // 461 x 265 inside a 1-pixel border
    setStyleSheet(QStringLiteral("TSplashForm { border: 1px solid #52B5FE; background: white; }"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The window is 463 x 267 with a 1-pixel border. The picture at (2, 2), 459 x 263, ends at
    // (461, 265), which leaves a 1-pixel gap inside the border on every side.
    Image1->setGeometry(2, 2, 459, 263);
    Image1->setPixmap(splashArtwork(Image1->size()));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(31, 192, 398, 27);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // The bar fills from left to right even though the application is laid out right to left.
    ProgressBar->setLayoutDirection(Qt::LeftToRight);
    ProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #7A9CB8; background: palette(button); }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #52B5FE, stop:1 #64B1FF); }"));

    ProgressLable = new QLabel(QStringLiteral("در حال آماده سازی"), this);
    ProgressLable->setObjectName(QStringLiteral("ProgressLable"));
    // The label sits inside the bar's rectangle: the bar spans y 192 to 219 (27 high) and the
    // label is 17 high, so (27 - 17) / 2 = 5 puts it at y 197, centred.
    ProgressLable->setGeometry(30, 197, 398, 17);
    ProgressLable->setAlignment(Qt::AlignCenter);
    ProgressLable->setLayoutDirection(Qt::RightToLeft);
    // With a transparent background the bar's chunk shows through behind the caption.
    ProgressLable->setAttribute(Qt::WA_TranslucentBackground);
    ProgressLable->setStyleSheet(QStringLiteral("color: #003755; background: transparent;"));
    ProgressLable->setFont(Quillon::UiFont(QStringLiteral("IRANSans"), 8));
    ProgressLable->raise();

    // The splash is centred on the primary screen's available area; when there is no screen it
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::applyCaption(const QString& caption) { ProgressLable->setText(caption); }

void TSplashForm::applyPercent(int percent) { ProgressBar->setValue(static_cast<qint16>(percent)); }

void TSplashForm::keyPressEvent(QKeyEvent* event)
{
    // Without this, QDialog would treat Esc as reject and end exec() before the preparation had
    // finished.
    event->accept(); // the splash handles no keys, Esc included
}

void TSplashForm::startPreparation()
{
    // The thread is a child of the splash, so it is destroyed with the splash.
    auto* thread = new InitializeThread(this);
    thread->start();
    // QThread::start() does not throw when the system refuses a new thread: it only leaves the
    // thread not running. Turn that into an error so the caller reports it and closes the splash.
    if (!thread->isRunning() && !thread->isFinished()) {
        // A thread that never ran is deleted here, before throwing, so the splash does not keep it
        // as a child.
        delete thread;
        throw Quillon::QuillonError(QStringLiteral("The preparation thread could not be started."));
    }
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The picture is painted right away, before the thread starts its work.
    repaint();
    // showEvent runs at every showing, for example after a minimise and restore, but the thread is
    // started only once.
    if (m_started)
        return;
    m_started = true;
    try {
        startPreparation();
    } catch (const std::exception& e) {
        // Nothing else would ever close the splash: report, then close it so start-up goes on.
        QTimer::singleShot(0, this, [this, text = QString::fromUtf8(e.what())] {
            QMessageBox box(QMessageBox::NoIcon, Quillon::ApplicationTitle(), text, QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("SplashError"));
            box.exec();
            close();
        });
    }
}
