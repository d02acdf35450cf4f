#include "AddOff_Form.h"

#include "BoldLabel.h"
#include "ChangeHistory.h"

#include "ButtonGuard.h"
#include "DataConn.h"
#include "ErrorGuard.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "OfficeRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

TAddOff_Forms::TAddOff_Forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddOff_Forms"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    static const char* const captions[10] = {
        "Officename : ", "Shortname : ", "Address : ", "Contact : ",  "Firstname : ",
        "Middlename : ", "Lastname : ",  "Extname : ", "Position : ", "Signature\nDisplay    : "};
    static const char* const names[10] = {"Office name", "Short name",       "Address",   "Contact",
                                          "First name",  "Middle name",      "Last name", "Ext name",
                                          "Position",    "Signature display"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        QLabel* label = boldLabel(QLatin1String(captions[i]), this);
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("sEdit%1").arg(i + 1));
        m_edits[i]->setAccessibleName(QLatin1String(names[i]));
        m_edits[i]->setMinimumWidth(i == 7 ? 80 : 300);
        if (i == 7)
            m_edits[i]->setMaximumWidth(100);
        label->setBuddy(m_edits[i]);
        grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_edits[i], i, 1, i == 7 ? Qt::AlignLeft : Qt::Alignment());
    }

    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("sComboBox1"));
    m_level->setAccessibleName(QStringLiteral("Control level"));
    m_level->addItems(OfficeRules::kLevels);
    m_level->setCurrentIndex(0);
    m_level->installEventFilter(this);
    QLabel* levelLabel = boldLabel(QStringLiteral("Control level :"), this);
    levelLabel->setBuddy(m_level);
    grid->addWidget(levelLabel, 10, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_level, 10, 1, Qt::AlignLeft);

    m_implementor = new QToolButton(this);
    m_implementor->setObjectName(QStringLiteral("sSlider1"));
    m_implementor->setAccessibleName(QStringLiteral("Implementor"));
    m_implementor->setCheckable(true);
    m_implementor->setMinimumWidth(60);
    connect(m_implementor, &QToolButton::toggled, this, [this](bool on) { setImplementor(on); });
    setImplementor(false);
    m_implementorLabel = boldLabel(QStringLiteral("Implementor :"), this);
    m_implementorLabel->setBuddy(m_implementor);
    m_implementorLabel->installEventFilter(this);
    grid->addWidget(m_implementorLabel, 11, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_implementor, 11, 1, Qt::AlignLeft);

    auto* levels = new QGroupBox(QStringLiteral("Level"), this);
    levels->setObjectName(QStringLiteral("sGroupBox1"));
    auto* levelsLayout = new QVBoxLayout(levels);
    for (const char* text : {"0 - Default", "1 - CPDO", "2 - Budget", "3 - Accounting", "4 - View"})
        levelsLayout->addWidget(new QLabel(QLatin1String(text), levels));

    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("sButton1"));
    m_save->setAccessibleName(QStringLiteral("Save"));
    m_save->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("sButton2"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { onSaveClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { onCancelClicked(); });

    auto* middle = new QHBoxLayout;
    middle->addLayout(grid);
    middle->addWidget(levels, 0, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* previous = m_edits[0];
    for (QWidget* w : std::initializer_list<QWidget*>{m_edits[1], m_edits[2], m_edits[3], m_edits[4],
                                                      m_edits[5], m_edits[6], m_edits[7], m_edits[8],
                                                      m_edits[9], m_level, m_implementor, m_save, m_cancel}) {
        setTabOrder(previous, w);
        previous = w;
    }
}

TAddOff_Forms::~TAddOff_Forms() = default;

void TAddOff_Forms::setImplementor(bool on)
{
    if (m_implementor->isChecked() != on)
        m_implementor->setChecked(on);
    m_implementor->setText(on ? QStringLiteral("YES") : QStringLiteral("NO"));
}

void TAddOff_Forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    m_activated = true;
    centreOnMainWindow(this);
    FormActivate();
}

void TAddOff_Forms::FormActivate()
{
    if (status != QLatin1String("edit"))
        return;
    setEnabled(false);
    bool gone = false;
    const bool ok = guarded(this, [&] {
        const std::optional<OfficeRecord> office = OfficeRules::read(*DataCon, id_off);
        if (!office) {
            gone = true;
            return;
        }
        for (int i = 0; i < 10; ++i)
            m_edits[i]->setText(office->texts.value(i));
        m_level->setCurrentIndex(m_level->findText(office->level)); // -1: empty box
        setImplementor(office->implementor);
        m_loaded = *office;
    });
    setEnabled(true);
    if (gone)
        Msg::warning(this, QStringLiteral("This office no longer exists."));
    // Nothing to edit: the error has been shown, the editor goes.
    if (!ok || gone)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TAddOff_Forms::eventFilter(QObject* watched, QEvent* e)
{
    // The level is picked from the list only: typed characters are dropped.
    if (watched == m_level && e->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(e)->text().trimmed().isEmpty())
        return true;
    // Clicking the label toggles the switch.
    if (watched == m_implementorLabel && e->type() == QEvent::MouseButtonRelease) {
        m_implementor->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TAddOff_Forms::onSaveClicked()
{
    ButtonGuard busy(m_save);
    OfficeRecord office;
    for (QLineEdit* edit : m_edits)
        office.texts << edit->text();
    office.level = m_level->currentText();
    office.implementor = m_implementor->isChecked();
    if (!OfficeRules::kLevels.contains(office.level)) {
        Msg::warning(this, QStringLiteral("Choose a control level from 0 to 4."));
        return;
    }
    const bool adding = status == QLatin1String("save");
    if (!Msg::question(this, adding ? QStringLiteral("Are you sure you want to save?")
                                    : QStringLiteral("Are you sure you want to update?")))
        return;
    bool done = false;
    guarded(this, [&] {
        if (adding) {
            OfficeRules::insert(*DataCon, office);
        } else {
            const auto save = [&](bool overTheirs) {
                if (!overTheirs) {
                    office.version = m_loaded.version;
                    return OfficeRules::update(*DataCon, id_off, office);
                }
                // My changes over the office as the conflict showed it, in its version.
                OfficeRecord kept = OfficeRules::kept(OfficeRules::changes(m_loaded, m_seen, office));
                kept.version = m_seen.version;
                return OfficeRules::update(*DataCon, id_off, kept);
            };
            const auto last = [&] {
                return ChangeHistory::lastChange(*DataCon, QStringLiteral("offices"), id_off.toLongLong(),
                                                 id_off.toLongLong());
            };
            if (!TConflict_forms::saveSettled(
                    this, save, last, [&] { return compare(office); }, [this] { FormActivate(); }))
                return;
        }
        DataCon->Office_list->open();
        done = true;
    });
    if (done)
        close();
}

void TAddOff_Forms::onCancelClicked()
{
    close();
}

QList<TConflict_forms::Field> TAddOff_Forms::compare(const OfficeRecord& mine)
{
    m_seen = OfficeRules::read(*DataCon, id_off).value_or(OfficeRecord{});
    return TConflict_forms::fields(QStringLiteral("offices"), OfficeRules::changes(m_loaded, m_seen, mine));
}

} // namespace quorvel
