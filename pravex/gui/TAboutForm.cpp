/*
 * Shows a fixed-size modal About dialog containing the product name in large bold type, the
 * version passed in, a short description, and one O.K. button that accepts the dialog. Open runs
 * it with exec and returns when it closes.
 */
#include <pravex/TAboutForm.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pravex {

TAboutForm::TAboutForm(const QString& version, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("O aplikaci..."));

    auto* name = new QLabel(QStringLiteral("Pravex"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont big = name->font();
    big.setBold(true);
    // The name's font is twice the default point size.
    big.setPointSizeF(big.pointSizeF() * 2);
    name->setFont(big);

    auto* versionLabel = new QLabel(QStringLiteral("verze %1").arg(version), this);
    versionLabel->setObjectName(QStringLiteral("Version"));
    auto* what = new QLabel(QStringLiteral("Osmikanálový logický analyzátor\npro paralelní port (LPT1, LPT2)"), this);
    what->setObjectName(QStringLiteral("Comments"));

    auto* ok = new QPushButton(QStringLiteral("O.K."), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(versionLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(what, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The label's own alignment centres each of the description's two lines, while the layout
    // alignment only centres the label as a whole.
    what->setAlignment(Qt::AlignHCenter);
    // Fixing the size to the layout's size hint stops the dialog from being resized.
    setFixedSize(sizeHint());
}

void TAboutForm::Open()
{
    exec();
}

} // namespace pravex
