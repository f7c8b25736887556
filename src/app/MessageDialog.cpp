#include "app/MessageDialog.h"
#include "app/Fonts.h"
#include "app/KeyMapping.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kClientWidth = 339;
constexpr int kClientHeight = 119;
constexpr int kLabelWidth = 251;
constexpr int kLabelHeight = 52;

QLabel* makePicture(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(275, 12, 48, 50);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(parent->style()->standardIcon(icon).pixmap(48, 48));
    picture->hide();
    return picture;
}
} // namespace

TAMessageDlgForm::TAMessageDlgForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AMessageDlgForm"));
    setWindowTitle(QString());
    setLayoutDirection(Qt::RightToLeft);
    setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    ErrorImage = makePicture(this, "ErrorImage", QStyle::SP_MessageBoxCritical);
    WarningImage = makePicture(this, "WarningImage", QStyle::SP_MessageBoxWarning);
    InformationImage = makePicture(this, "InformationImage", QStyle::SP_MessageBoxInformation);

    // The text sits in a scroll area so that a long message is shown whole: the box grows with
    // the text up to a share of the screen, and scrolls beyond that.
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // Absolute: under a right-to-left layout a plain AlignRight would mean the left edge.
    Label1->setAlignment(Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
    Label1->setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 10));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette labelPal = Label1->palette();
    labelPal.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(labelPal);
    m_textArea = new QScrollArea(this);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setWidgetResizable(true);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setWidget(Label1);
    m_textArea->viewport()->setAutoFillBackground(false);
    Label1->setAutoFillBackground(false);

    bitbtn1 = new QPushButton(this);
    bitbtn1->setObjectName(QStringLiteral("bitbtn1"));
    bitbtn2 = new QPushButton(this);
    bitbtn2->setObjectName(QStringLiteral("bitbtn2"));
    for (QPushButton* b : {bitbtn1, bitbtn2}) {
        b->setFixedSize(75, 25);
        b->setAutoDefault(false);
    }
    bitbtn2->setDefault(true);
    connect(bitbtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(bitbtn2, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(bitbtn2, bitbtn1);

    Quillon::PersianKeyMapper::installOn(this);
    setFixedSize(kClientWidth, kClientHeight);
}

void TAMessageDlgForm::prepare(const QString& msg, IMsgType type, IMsgButton button)
{
    ErrorImage->setVisible(type == IMsgType::Error);
    WarningImage->setVisible(type == IMsgType::Warning);
    InformationImage->setVisible(type == IMsgType::Information);

    m_message = msg;
    Label1->setText(Quillon::NormalizeLineBreaks(msg));

    if (button == IMsgButton::YesNo) {
        bitbtn1->setText(QStringLiteral("خیر"));
        bitbtn2->setText(QStringLiteral("بلي"));
        bitbtn2->show();
    } else {
        bitbtn1->setText(QStringLiteral("تاييد"));
        bitbtn2->hide();
    }

    // Grow downwards when the text needs more than the usual two or three lines.
    const int needed = Label1->heightForWidth(kLabelWidth);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int maxText = screen ? screen->availableGeometry().height() * 6 / 10 : 600;
    const int textHeight = std::clamp(needed, kLabelHeight, std::max(kLabelHeight, maxText));
    const int extra = textHeight - kLabelHeight;
    setFixedSize(kClientWidth, kClientHeight + extra);
    // Positions are physical: the picture at the top right, the text to its left.
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left, top, width, height);
    };
    // When the text scrolls, the scroll bar takes its width from inside the same box (on the
    // left under right-to-left), so the text never runs under the picture.
    place(m_textArea, 14, 12, kLabelWidth, textHeight);
    place(bitbtn1, 5 + 11, 77 + extra + 6, 75, 25);
    place(bitbtn2, 5 + 92, 77 + extra + 6, 75, 25);
    for (QLabel* picture : {ErrorImage, WarningImage, InformationImage})
        place(picture, 275, 12, 48, 50);

    if (button == IMsgButton::YesNo)
        bitbtn2->setFocus();
    else
        bitbtn1->setFocus();
}

void TAMessageDlgForm::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button (the default one when it is visible); Esc answers No.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (bitbtn2->isVisible() && bitbtn2->hasFocus())
            bitbtn2->click();
        else if (bitbtn1->hasFocus() || !bitbtn2->isVisible())
            bitbtn1->click();
        else
            bitbtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace Quillon {

QString NormalizeLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace Quillon

namespace TLib {

bool Message(const QString& msg, IMsgType msgType, IMsgButton msgButton)
{
    // Created for this message alone and destroyed on every way out, errors included.
    auto dialog = std::make_unique<TAMessageDlgForm>();
    dialog->prepare(msg, msgType, msgButton);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec() == QDialog::Accepted;
}

} // namespace TLib
