/*
 * Builds the home page. A background frame holds a 3 x 3 grid whose eight outer cells are
 * same-coloured fillers, and whose centre holds a fixed-size card. The card carries a logo painted
 * in code, a title and two buttons. Each button is built from a form-owned action, and each action
 * opens another page by its class name through PageRegistry. Showing the page starts the update
 * check.
 */
#include "pages/HomeForm.h"
#include "app/widgets/ActionButton.h"

#include "app/UpdatePrompt.h"

#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "service/SessionState.h"
#include "service/UpdateCheck.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Paints the logo at 130 x 61, matching the label's geometry. The rounded box is inset by one
// pixel, so its antialiased edge stays inside the pixmap.
QPixmap homeLogo()
{
    QPixmap pixmap(130, 61);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x8F, 0x9B));
    p.drawRoundedRect(QRectF(1, 1, 128, 59), 14, 14);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(1, 1, 128, 59), Qt::AlignCenter, QStringLiteral("Halvora"));
    return pixmap;
}

// A flat frame in the given colour that fills one grid cell around the card.
QWidget* filler(QWidget* parent, const QString& colour)
{
    auto* w = new QFrame(parent);
    w->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colour));
    return w;
}

} // namespace

TMainMenuForm::TMainMenuForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    setCaption(QStringLiteral("صفحه اصلي"));
    setStyleSheet(QStringLiteral("TMainMenuForm { background: white; }"));

    aRezerveNew = new QAction(QStringLiteral("ثبت کد سفارش"), this);
    aRezerveNew->setObjectName(QStringLiteral("aRezerveNew"));
    aNewOrder = new QAction(QStringLiteral("ثبت سفارش جدید"), this);
    aNewOrder->setObjectName(QStringLiteral("aNewOrder"));
    // Buttons are built from these actions below, so each button's text and click come from its
    // action.
    Quillon::OnTriggered(aRezerveNew, [this] { aRezerveNewExecute(); });
    Quillon::OnTriggered(aNewOrder, [this] { aNewOrderExecute(); });

    // A 3 x 3 grid whose centre cell holds the card: centred across, a little above the middle.
    auto* background = new QFrame(this);
    background->setObjectName(QStringLiteral("Panel1"));
    background->setStyleSheet(QStringLiteral("#Panel1 { background: #F0EDE9; }"));
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* grid = new QGridLayout(background);
    grid->setObjectName(QStringLiteral("GridPanel2"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // With equal stretch in the outer columns, the centre column, at least 600 wide, stays
    // centred. Rows split spare height 3 to 5, so with 400 spare pixels there are 150 above the
    // card and 250 below it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(1, 600);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(2, 5);
    grid->setRowMinimumHeight(1, 300);
    // Fills the eight cells other than the centre.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (row != 1 || col != 1)
                grid->addWidget(filler(background, QStringLiteral("#F0EDE9")), row, col);

    auto* card = new QFrame(background);
    card->setObjectName(QStringLiteral("Card"));
    // The size equals the centre cell's minimum, and the children below are placed by absolute
    // geometry inside the card.
    card->setFixedSize(600, 300);
    card->setFrameShape(QFrame::Box);
    card->setStyleSheet(QStringLiteral("#Card { background: #F5F3F2; border: 1px solid #D6D1CC; }"));
    grid->addWidget(card, 1, 1);

    auto* image2 = new QLabel(card);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(homeLogo());
    image2->setGeometry(248, 36, 130, 61);

    TitleLabel = new QLabel(QStringLiteral("نرم افزار Halvora - ویژه سرویس دهندگان"), card);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setFont(Quillon::UiFont(QStringLiteral("B Titr"), 21, true, true));
    TitleLabel->setStyleSheet(QStringLiteral("color: #3B8F9B;"));
    TitleLabel->setAlignment(Qt::AlignCenter);
    TitleLabel->setGeometry(128, 111, 384, 37);

    QFont big = font();
    big.setPointSize(12);
    big.setBold(true);
    // The new-order button sits on the card's right half and the order-code button on its left.
    Button1 = new Quillon::ActionButton(aNewOrder, card);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(327, 181, 242, 82);
    Button1->setFont(big);
    Button2 = new Quillon::ActionButton(aRezerveNew, card);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(34, 183, 257, 79);
    Button2->setFont(big);
}

// Runs on every showing of the page, not just the first.
void TMainMenuForm::FormShow() { Quillon::CheckForUpdate(this); }

// Opens the new-order page by its registered class name.
void TMainMenuForm::aNewOrderExecute() { Quillon::PageRegistry::run(QStringLiteral("TOrderNewForm")); }

void TMainMenuForm::aRezerveNewExecute() { Quillon::PageRegistry::run(QStringLiteral("TRezerveNewForm")); }
