#include "pages/SupportForm.h"

#include "BuildConfig.h"
#include "app/Fonts.h"
#include "pages/HomeForm.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QPixmap supportPicture()
{
    QPixmap pixmap(48, 45);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 6, 32, 32), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x8F, 0x9B));
    p.drawRoundedRect(QRectF(5, 20, 9, 16), 3, 3);
    p.drawRoundedRect(QRectF(34, 20, 9, 16), 3, 3);
    return pixmap;
}

QFrame* band(QWidget* parent, const char* name, const QString& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #B9B9B9; }")
                         .arg(QString::fromLatin1(name), colour));
    return f;
}

} // namespace

TSupportForm::TSupportForm(QWidget* parent) : TPageForm(parent)
{
    setObjectName(QStringLiteral("SupportForm"));
    setCaption(QStringLiteral("پشتیبانی سامانه"));
    setStyleSheet(QStringLiteral("TSupportForm { background: white; }"));

    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    QFrame* top = band(this, "TopPanel", QStringLiteral("#F4EED9"));
    top->setFixedHeight(47);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 1, 6, 1);
    auto* image2 = new QLabel(top);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(supportPicture());
    image2->setFixedSize(48, 45);
    Label40 = new QLabel(QStringLiteral("پشتیبانی سامانه"), top);
    Label40->setObjectName(QStringLiteral("Label40"));
    Label40->setFont(Quillon::UiFont(QStringLiteral("B Homa"), 21, false, true));
    InfoLabel = new QLabel(top);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->hide();
    topLayout->addWidget(image2); // right to left: the picture at the right
    topLayout->addWidget(Label40);
    topLayout->addStretch(1);
    topLayout->addWidget(InfoLabel);
    layout->addWidget(top);

    QFrame* middle = band(this, "MiddlePanel", QStringLiteral("#EBEBEB"));
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(24, 18, 24, 18);
    ContactLabel = new QLabel(ContactText(), middle);
    ContactLabel->setObjectName(QStringLiteral("ContactLabel"));
    ContactLabel->setAlignment(Qt::AlignTop | Qt::AlignRight);
    ContactLabel->setWordWrap(true);
    ContactLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont contactFont = ContactLabel->font();
    contactFont.setPointSize(11);
    ContactLabel->setFont(contactFont);
    middleLayout->addWidget(ContactLabel);
    layout->addWidget(middle, 1);

    QFrame* bottom = band(this, "BottomPanel", QStringLiteral("#CBD3E1"));
    bottom->setFixedHeight(41);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 5, 6, 5);
    Button1 = new Quillon::ActionButton(aReturn, bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(75, 29);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(Button1); // right to left: the last item sits at the left
    layout->addWidget(bottom);
    setReturnButton(Button1);
}

QString TSupportForm::ContactText()
{
    // Numbers, addresses and hours written left to right stay in their order inside the
    // right-to-left line (a left-to-right isolate around each value).
    auto value = [](const char* text) {
        return QString(QChar(0x2066)) + QString::fromUtf8(text) + QChar(0x2069);
    };
    const QString hours = value(HALVORA_SUPPORT_HOURS);
    const QStringList lines = {
        QStringLiteral("دفتر مرکزی :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_ADDRESS),
        QStringLiteral("تلفن:") + QStringLiteral(" ") + value(HALVORA_SUPPORT_PHONE) + QStringLiteral(" ") + hours,
        QStringLiteral("همراه پشتیبانی :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_MOBILE) + QStringLiteral(" - ")
            + value(HALVORA_SUPPORT_MOBILE2) + QStringLiteral(" ") + hours,
        QStringLiteral("پست الکترونیک :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_EMAIL),
    };
    return lines.join(QStringLiteral("\n\n"));
}

void TSupportForm::aReturnExecute() { TLib::Show<TMainMenuForm>(); }
