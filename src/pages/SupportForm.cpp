/*
 * Shows the support page: a header with a painted headset picture and a hidden info label, a grey
 * middle strip with contact text and a button that saves the diagnostics report, and the bottom
 * return strip. The constructor wires two actions to their handlers and lays out the page top to
 * bottom. ContactText assembles the contact lines from build-time configuration values, each kept
 * left to right inside the right-to-left text. The return action goes home, and the diagnostics
 * action hands the page's top-level window to SaveDiagnosticsReport.
 */
#include "pages/SupportForm.h"
#include "pages/PageFrame.h"

#include "BuildConfig.h"
#include "app/Diagnostics.h"
#include "app/widgets/ActionButton.h"
#include "core/PersianText.h"


#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The headset is a 4 px arc over the upper half of a 32 px circle, with a filled ear pad on each
// side from y 20 to 36. The pads at x 5 and x 34 straddle the arc's ends at x 8 and x 40.
QPixmap supportPicture()
{
    QPixmap pixmap(48, 45);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 4));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half.
    p.drawArc(QRectF(8, 6, 32, 32), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x8F, 0x9B));
    p.drawRoundedRect(QRectF(5, 20, 9, 16), 3, 3);
    p.drawRoundedRect(QRectF(34, 20, 9, 16), 3, 3);
    return pixmap;
}

} // namespace

TSupportForm::TSupportForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("SupportForm"));
    setCaption(QStringLiteral("پشتیبانی سامانه"));
    setStyleSheet(QStringLiteral("TSupportForm { background: white; }"));

    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });
    aSaveDiagnostics = new QAction(QStringLiteral("ذخیره گزارش فنی"), this);
    aSaveDiagnostics->setObjectName(QStringLiteral("aSaveDiagnostics"));
    Quillon::OnTriggered(aSaveDiagnostics, [this] { aSaveDiagnosticsExecute(); });

    // The page lays itself out here instead of through OrderPageLayout, so its margins and 10 px
    // spacing are its own.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    const Quillon::PageHeading heading = Quillon::BuildPageHeader(
        this, QStringLiteral("پشتیبانی سامانه"), supportPicture(), QStringLiteral("Image2"), QStringLiteral("Label40"));
    Label40 = heading.title;
    // InfoLabel is a child of the header panel and starts hidden, so it takes no room until
    // something shows it.
    InfoLabel = new QLabel(heading.panel);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->hide();
    heading.layout->addWidget(InfoLabel); // after the stretch: at the left
    layout->addWidget(heading.panel);

    QFrame* middle = Quillon::PageBand(this, QStringLiteral("MiddlePanel"), QStringLiteral("#EBEBEB"));
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(24, 18, 24, 18);
    ContactLabel = new QLabel(ContactText(), middle);
    ContactLabel->setObjectName(QStringLiteral("ContactLabel"));
    // Absolute: a plain AlignRight turns into the left edge in a right-to-left page.
    ContactLabel->setAlignment(Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
    ContactLabel->setWordWrap(true);
    // Mouse selection lets the contact details be copied, while the label stays non-editable.
    ContactLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont contactFont = ContactLabel->font();
    contactFont.setPointSize(11);
    ContactLabel->setFont(contactFont);
    // Stretch factor 1 gives the label the strip's spare height, which keeps the diagnostics row
    // at the bottom of the strip.
    middleLayout->addWidget(ContactLabel, 1);
    DiagnosticsButton = new Quillon::ActionButton(aSaveDiagnostics, middle);
    DiagnosticsButton->setObjectName(QStringLiteral("DiagnosticsButton"));
    auto* diagnosticsRow = new QHBoxLayout;
    diagnosticsRow->addWidget(DiagnosticsButton); // right to left: at the right edge
    diagnosticsRow->addStretch(1);
    middleLayout->addLayout(diagnosticsRow);
    // The middle strip takes the page's spare height, because the header and bottom strip are
    // fixed in height.
    layout->addWidget(middle, 1);

    // The return strip is added last, so it sits at the bottom under the middle strip.
    Button1 = Quillon::AddReturnStrip(layout, this, aReturn, QStringLiteral("Button1"));
}

QString TSupportForm::ContactText()
{
    // Numbers, addresses and hours written left to right stay in their order inside the
    // right-to-left line (a left-to-right isolate around each value).
    auto value = [](const char* text) { return Quillon::LeftToRight(QString::fromUtf8(text)); };
    // Each line is a label, a space and its value or values. The phone and mobile lines also
    // append their hours as separate isolated values, so each value keeps its own direction.
    const QStringList lines = {
        QStringLiteral("دفتر مرکزی :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_ADDRESS),
        QStringLiteral("تلفن:") + QStringLiteral(" ") + value(HALVORA_SUPPORT_PHONE) + QStringLiteral(" ") + value(HALVORA_OFFICE_HOURS),
        QStringLiteral("همراه پشتیبانی :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_MOBILE) + QStringLiteral(" - ")
            + value(HALVORA_SUPPORT_MOBILE2) + QStringLiteral(" ") + value(HALVORA_SUPPORT_HOURS),
        QStringLiteral("پست الکترونیک :") + QStringLiteral(" ") + value(HALVORA_SUPPORT_EMAIL),
    };
    // Joining with two newlines leaves an empty line between the four entries in the word-wrapped
    // label.
    return lines.join(QStringLiteral("\n\n"));
}

void TSupportForm::aReturnExecute() { ReturnHome(); }

// window() makes the top-level window the parent of whatever the report saving opens.
void TSupportForm::aSaveDiagnosticsExecute() { Quillon::SaveDiagnosticsReport(window()); }
