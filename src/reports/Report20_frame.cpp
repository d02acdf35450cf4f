#include "Report20_frame.h"

#include "ButtonGuard.h"
#include "Dep20Report.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "PreviewIcons.h"
#include "Report20Rules.h"
#include "ReportPdf.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace quorvel {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

bool isCharacterKey(const QKeyEvent* key)
{
    const QString t = key->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

TReport20_frames::TReport20_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Report20_frames"));
    resize(809, 502);

    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("sComboBox1"));
    m_yearBox->setGeometry(59, 21, 96, 22);
    m_yearBox->setAccessibleName(QStringLiteral("Year"));
    yearLabel = boldLabel(QStringLiteral("Year : "), this);
    yearLabel->setBuddy(m_yearBox);
    yearLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_quarterBox = new QComboBox(this);
    m_quarterBox->setObjectName(QStringLiteral("sComboBox2"));
    m_quarterBox->setGeometry(241, 21, 136, 22);
    m_quarterBox->setAccessibleName(QStringLiteral("Quarter"));
    m_quarterBox->addItems(Report20Rules::quarters());
    m_quarterBox->setCurrentIndex(-1);
    quarterLabel = boldLabel(QStringLiteral("Quarter : "), this);
    quarterLabel->setBuddy(m_quarterBox);
    quarterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_officeBox = new QComboBox(this);
    m_officeBox->setObjectName(QStringLiteral("sComboBox3"));
    m_officeBox->setGeometry(59, 52, 318, 22);
    m_officeBox->setAccessibleName(QStringLiteral("Office"));
    officeLabel = boldLabel(QStringLiteral("Office : "), this);
    officeLabel->setBuddy(m_officeBox);
    officeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    for (QComboBox* c : {m_yearBox, m_quarterBox, m_officeBox}) {
        c->installEventFilter(this);
        c->view()->installEventFilter(this); // typing in the open list picks nothing either
    }
    connect(m_yearBox, &QComboBox::activated, this, [this] { guarded(this, [this] { onYearChosen(); }); });
    connect(m_quarterBox, &QComboBox::activated, this,
            [this] { guarded(this, [this] { onQuarterChosen(); }); });
    connect(m_officeBox, &QComboBox::activated, this,
            [this] { guarded(this, [this] { onOfficeChosen(); }); });

    pnlPreviewBar = new QFrame(this);
    pnlPreviewBar->setObjectName(QStringLiteral("pnlPreviewBar"));
    pnlPreviewBar->setFrameShape(QFrame::NoFrame);
    pnlPreviewBar->setGeometry(407, 33, 371 + 40, 25);
    pnlPreviewBar->setFocusPolicy(Qt::ClickFocus);
    pnlPreviewBar->setAccessibleName(QStringLiteral("Preview bar"));

    spbPreviewPrint =
        makeButton("spbPreviewPrint", 12, 23, QStringLiteral("Print Report"), PreviewIcon::Print);
    spbPreviewWhole =
        makeButton("spbPreviewWhole", 38, 22, QStringLiteral("Whole Page"), PreviewIcon::WholePage);
    spbPreviewWidth =
        makeButton("spbPreviewWidth", 61, 23, QStringLiteral("Page Width"), PreviewIcon::PageWidth);
    spbPreview100Percent =
        makeButton("spbPreview100Percent", 89, 23, QStringLiteral("100 %"), PreviewIcon::Zoom100);
    spbPreviewFirst =
        makeButton("spbPreviewFirst", 117, 23, QStringLiteral("First Page"), PreviewIcon::First);
    spbPreviewPrior =
        makeButton("spbPreviewPrior", 143, 23, QStringLiteral("Prior Page"), PreviewIcon::Prior);
    mskPreviewPage = new QLineEdit(pnlPreviewBar);
    mskPreviewPage->setObjectName(QStringLiteral("mskPreviewPage"));
    mskPreviewPage->setGeometry(171, 1, 34, 22);
    mskPreviewPage->setAlignment(Qt::AlignCenter);
    mskPreviewPage->setAccessibleName(QStringLiteral("Page number"));
    mskPreviewPage->installEventFilter(this);
    spbPreviewNext = makeButton("spbPreviewNext", 211, 22, QStringLiteral("Next Page"), PreviewIcon::Next);
    spbPreviewLast = makeButton("spbPreviewLast", 235, 22, QStringLiteral("Last Page"), PreviewIcon::Last);
    mskPreviewPercentage = new QLineEdit(pnlPreviewBar);
    mskPreviewPercentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Wide enough for "250 %" inside any skin's padding.
    mskPreviewPercentage->setGeometry(264, 1, 53, 22);
    // Up to three digits and a fixed " %" that is display only.
    mskPreviewPercentage->setInputMask(QStringLiteral("000 %; "));
    mskPreviewPercentage->setFocusPolicy(Qt::ClickFocus);
    mskPreviewPercentage->setAccessibleName(QStringLiteral("Zoom percentage"));
    mskPreviewPercentage->clear();
    spbPreviewSavePdf =
        makeButton("spbPreviewSavePdf", 322, 23, QStringLiteral("Save as PDF"), PreviewIcon::SavePdf);

    for (QToolButton* b : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent})
        b->setCheckable(true);
    spbPreview100Percent->setChecked(true);

    placeChoices();

    ppViewer1 = new ReportViewer(this);
    ppViewer1->setGeometry(13, 88, 732, 385);
    ppViewer1->setBackgroundRole(QPalette::Dark);

    connect(spbPreviewPrint, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(spbPreviewPrint);
        guarded(this, [this] { ppViewer1->Print(); });
    });
    connect(spbPreviewWhole, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { spbPreviewWholeClick(); }); });
    connect(spbPreviewWidth, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { spbPreviewWidthClick(); }); });
    connect(spbPreview100Percent, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { spbPreview100PercentClick(); }); });
    connect(spbPreviewFirst, &QToolButton::clicked, this, [this] { ppViewer1->FirstPage(); });
    connect(spbPreviewPrior, &QToolButton::clicked, this, [this] { ppViewer1->PriorPage(); });
    connect(spbPreviewNext, &QToolButton::clicked, this, [this] { ppViewer1->NextPage(); });
    connect(spbPreviewLast, &QToolButton::clicked, this, [this] { ppViewer1->LastPage(); });
    connect(spbPreviewSavePdf, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(spbPreviewSavePdf);
        guarded(this, [this] { spbPreviewSavePdfClick(); });
    });
    connect(mskPreviewPage, &QLineEdit::textChanged, this,
            [this] { guarded(this, [this] { mskPreviewPageChange(); }); });
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { mskPreviewPercentageEnter(); }); });
    connect(ppViewer1, &ReportViewer::PageChange, this,
            [this] { guarded(this, [this] { ppViewer1PageChange(); }); });
    connect(ppViewer1, &ReportViewer::PrintStateChange, this, [this] { ppViewer1PrintStateChange(); });

    setTabOrder(m_yearBox, m_quarterBox);
    setTabOrder(m_quarterBox, m_officeBox);
    setTabOrder(m_officeBox, spbPreviewPrint);
    setTabOrder(spbPreviewPrint, spbPreviewWhole);
    setTabOrder(spbPreviewWhole, spbPreviewWidth);
    setTabOrder(spbPreviewWidth, spbPreview100Percent);
    setTabOrder(spbPreview100Percent, spbPreviewFirst);
    setTabOrder(spbPreviewFirst, spbPreviewPrior);
    setTabOrder(spbPreviewPrior, mskPreviewPage);
    setTabOrder(mskPreviewPage, spbPreviewNext);
    setTabOrder(spbPreviewNext, spbPreviewLast);
    setTabOrder(spbPreviewLast, spbPreviewSavePdf);
    setTabOrder(spbPreviewSavePdf, ppViewer1);

    AfterConstruction();
}

TReport20_frames::~TReport20_frames() = default;

QToolButton* TReport20_frames::makeButton(const char* name, int x, int width, const QString& hint,
                                          PreviewIcon icon)
{
    auto* b = new QToolButton(pnlPreviewBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 0, width, 24);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(previewIcon(icon));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The lists stand where the design puts them unless their bold captions
// need more room in the font in use; then they move right just enough.
void TReport20_frames::placeChoices()
{
    const int captions = std::max(yearLabel->sizeHint().width(), officeLabel->sizeHint().width());
    const int left = std::max(59, captions + 6);
    const int shift = left - 59;
    m_yearBox->move(left, 21);
    m_officeBox->move(left, 52);
    yearLabel->setGeometry(0, 21, left - 2, 22);
    officeLabel->setGeometry(0, 52, left - 2, 22);
    const int quarterWidth = quarterLabel->sizeHint().width();
    const int quarterLeft = std::max(241 + shift, m_yearBox->geometry().right() + quarterWidth + 10);
    m_quarterBox->move(quarterLeft, 21);
    quarterLabel->setGeometry(quarterLeft - quarterWidth - 4, 21, quarterWidth + 2, 22);
    m_officeBox->resize(m_quarterBox->geometry().right() - left + 1, 22);
    pnlPreviewBar->move(std::max(407, m_quarterBox->geometry().right() + 30), 33);
}

void TReport20_frames::AfterConstruction()
{
    setEnabled(false);
    m_yearBox->clear();
    m_officeBox->clear();
    m_yearBox->addItems(Report20Rules::years());
    m_officeBox->addItems(Report20Rules::implementingOffices());
    m_yearBox->setCurrentIndex(-1);
    m_officeBox->setCurrentIndex(-1);
    setEnabled(true);
}

void TReport20_frames::resizeEvent(QResizeEvent* event)
{
    TCustomInfoFrame::resizeEvent(event);
    // The viewer is anchored to all four sides of the frame.
    ppViewer1->setGeometry(13, 88, std::max(50, width() - 13 - (809 - 745)),
                           std::max(50, height() - 88 - (502 - 473)));
}

bool TReport20_frames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TCustomInfoFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_yearBox || watched == m_quarterBox || watched == m_officeBox ||
        watched == m_yearBox->view() || watched == m_quarterBox->view() || watched == m_officeBox->view())
        return isCharacterKey(key); // lists change only by picking an item
    if (watched == mskPreviewPage) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            guarded(this, [this] { mskPreviewPageChange(); });
            return true;
        }
        if (key->key() == Qt::Key_Backspace)
            return false;
        const QString t = key->text();
        return isCharacterKey(key) &&
               !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'));
    }
    return TCustomInfoFrame::eventFilter(watched, event);
}

void TReport20_frames::render()
{
    ppViewer1->setBusy(true);
    struct Idle
    {
        ReportViewer* v;
        ~Idle() { v->setBusy(false); }
    } idle{ppViewer1};
    ppViewer1->setReport(Dep20Report().PrintToDevices());
}

void TReport20_frames::onYearChosen()
{
    Report20Rules::setYearParam(m_yearBox->currentText());
    if (m_yearBox->currentIndex() < 0 || m_quarterBox->currentIndex() < 0)
        return;
    Report20Rules::openReportQuery();
    render();
}

void TReport20_frames::onQuarterChosen()
{
    Report20Rules::setQuarterParam(m_quarterBox->currentText());
    if (m_yearBox->currentIndex() < 0 || m_quarterBox->currentIndex() < 0)
        return;
    Report20Rules::openReportQuery();
    const QString caption =
        Report20Rules::quarterCaption(m_quarterBox->currentText(), m_yearBox->currentText());
    if (!caption.isEmpty())
        Dep20Report().ppLabel3 = caption;
}

void TReport20_frames::onOfficeChosen()
{
    if (const auto officeid = Report20Rules::officeIdFor(m_officeBox->currentText())) {
        Report20Rules::setOfficeParam(*officeid);
        Report20Rules::openReportQuery();
    }
    render();
}

void TReport20_frames::pressZoomButton(QToolButton* pressed)
{
    for (QToolButton* b : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent})
        b->setChecked(b == pressed);
}

void TReport20_frames::mskPreviewPercentageEnter()
{
    ppViewer1->setZoomPercentage(Report20Rules::zoomFromText(mskPreviewPercentage->text()));
    pressZoomButton(nullptr);
    mskPreviewPercentage->setText(QString::number(ppViewer1->CalculatedZoom()));
}

void TReport20_frames::mskPreviewPageChange()
{
    if (mskPreviewPage->text().isEmpty()) {
        mskPreviewPage->setText(QStringLiteral("1")); // its own change goes to the page
        return;
    }
    bool ok = false;
    const int page = mskPreviewPage->text().toInt(&ok);
    if (!ok)
        throw QuorvelError(QStringLiteral("'%1' is not a valid integer value").arg(mskPreviewPage->text()));
    ppViewer1->GotoPage(page);
}

void TReport20_frames::spbPreviewWholeClick()
{
    pressZoomButton(spbPreviewWhole);
    ppViewer1->setZoomSetting(ReportViewer::zsWholePage);
    mskPreviewPercentage->setText(QString::number(ppViewer1->CalculatedZoom()));
    pnlPreviewBar->setFocus();
}

void TReport20_frames::spbPreviewWidthClick()
{
    pressZoomButton(spbPreviewWidth);
    ppViewer1->setZoomSetting(ReportViewer::zsPageWidth);
    mskPreviewPercentage->setText(QString::number(ppViewer1->CalculatedZoom()));
    pnlPreviewBar->setFocus();
}

void TReport20_frames::spbPreview100PercentClick()
{
    pressZoomButton(spbPreview100Percent);
    ppViewer1->setZoomSetting(ReportViewer::zs100Percent);
    mskPreviewPercentage->setText(QString::number(ppViewer1->CalculatedZoom()));
    pnlPreviewBar->setFocus();
}

void TReport20_frames::spbPreviewSavePdfClick()
{
    if (!ppViewer1->report() || ppViewer1->Busy())
        return;
    QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), QStringLiteral("Report.pdf"),
                                     QStringLiteral("PDF files (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QLatin1String(".pdf");
    savePdf(fileName);
}

void TReport20_frames::savePdf(const QString& fileName)
{
    if (!ppViewer1->report())
        return;
    ppViewer1->setBusy(true);
    struct Idle
    {
        ReportViewer* v;
        ~Idle() { v->setBusy(false); }
    } idle{ppViewer1};
    writeReportPdf(*ppViewer1->report(), fileName);
}

void TReport20_frames::ppViewer1PageChange()
{
    mskPreviewPage->setText(QString::number(ppViewer1->AbsolutePageNo()));
    mskPreviewPercentage->setText(QString::number(ppViewer1->CalculatedZoom()));
}

void TReport20_frames::ppViewer1PrintStateChange()
{
    const bool busy = ppViewer1->Busy();
    mskPreviewPercentage->setEnabled(!busy);
    mskPreviewPage->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(pnlPreviewBar), static_cast<QWidget*>(ppViewer1)}) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
    // Setting the mouse where it is makes the new cursor show at once.
    QCursor::setPos(QCursor::pos());
}

} // namespace quorvel
