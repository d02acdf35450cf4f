#include "Signup_form.h"

#include "AccountDialog.h"
#include "Activation_form.h"
#include "ErrorGuard.h"
#include "MainShell.h"
#include "SignupRules.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(hint);
    e->setAccessibleName(hint);
    return e;
}
} // namespace

TSignup_forms::TSignup_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Signup_forms"));
    auto* title = new QLabel(QStringLiteral("Sign Up"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    sEdit1 = makeEdit(this, "sEdit1", QStringLiteral("First name"));
    sEdit2 = makeEdit(this, "sEdit2", QStringLiteral("Last name"));
    sEdit3 = makeEdit(this, "sEdit3", QStringLiteral("Username"));
    sEdit4 = makeEdit(this, "sEdit4", QStringLiteral("New password"));
    setPasswordInput(sEdit4);
    sEdit5 = makeEdit(this, "sEdit5", QStringLiteral("Position"));
    sComboBox1 = new QComboBox(this);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setEditable(false);
    sComboBox1->setAccessibleName(QStringLiteral("Office"));
    sComboBox1->setMinimumWidth(320);
    // An office is only picked from the list: typed keys do not search it.
    sComboBox1->installEventFilter(this);
    sEdit6 = makeEdit(this, "sEdit6", QStringLiteral("Valid Email address"));
    sLabel1 = new QLabel(QStringLiteral("Sending activation code to your email."), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAccessibleName(sLabel1->text());
    sLabel1->setVisible(false);
    sButton1 = new QPushButton(QStringLiteral("Sign Up"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Sign Up"));
    sButton1->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(sEdit1, 0, 0);
    grid->addWidget(sEdit2, 0, 1);
    grid->addWidget(sEdit3, 1, 0, 1, 2);
    grid->addWidget(sEdit4, 2, 0, 1, 2);
    grid->addWidget(sEdit5, 3, 0, 1, 2);
    grid->addWidget(sComboBox1, 4, 0, 1, 2);
    grid->addWidget(sEdit6, 5, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(sLabel1);
    layout->addWidget(sButton1);

    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, sEdit3);
    setTabOrder(sEdit3, sEdit4);
    setTabOrder(sEdit4, sEdit5);
    setTabOrder(sEdit5, sComboBox1);
    setTabOrder(sComboBox1, sEdit6);
    setTabOrder(sEdit6, sButton1);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Sign Up"));

    connect(sComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { sComboBox1Select(); });
    connect(sEdit3, &QLineEdit::textChanged, this, [this] { sEdit3Change(); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void TSignup_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    refreshPasswordInputs(this);
    centreOnMainWindow(this);
    sButton1->setFocus();
}

void TSignup_forms::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

bool TSignup_forms::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == sComboBox1 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TSignup_forms::FormActivate()
{
    // The error box of a failed load activates the window again when it
    // closes: that activation does not load again, or a lasting fault would
    // bring the box back for ever.
    if (m_activating)
        return;
    if (m_skipActivation) {
        m_skipActivation = false;
        return;
    }
    m_activating = true;
    m_skipActivation = !guarded(this, [&] {
        // The list is filled afresh; a pick made before stays picked.
        const QString picked = sComboBox1->currentIndex() >= 0 ? sComboBox1->currentText() : QString();
        const QStringList names = SignupRules::officeNames();
        sComboBox1->clear();
        sComboBox1->addItems(names);
        sComboBox1->setCurrentIndex(picked.isNull() ? -1 : names.indexOf(picked));
        mail.LoadAccount();
    });
    m_activating = false;
}

void TSignup_forms::sComboBox1Select()
{
    if (sComboBox1->currentText().isEmpty())
        return;
    guarded(this, [&] { officeid = SignupRules::officeIdOf(sComboBox1->currentText()); });
}

void TSignup_forms::sEdit3Change()
{
    guarded(this, [&] { sButton1->setEnabled(SignupRules::userNameAvailable(sEdit3->text())); });
}

void TSignup_forms::sButton1Click()
{
    sButton1->setEnabled(false);
    guarded(this, [&] {
        const QString temp_code = SignupRules::newActivationCode();
        const SignupInput in{sEdit1->text(), sEdit2->text(), sEdit3->text(),
                             sEdit4->text(), sEdit5->text(), sEdit6->text()};
        if (!SignupRules::complete(in, sComboBox1->currentIndex() >= 0))
            return;
        SignupRules::insertAccount(in, officeid, temp_code);

        sLabel1->setVisible(true);
        sLabel1->repaint();
        mail.SendFrom(this, in.email_address, SignupRules::activationBody(in.usernames, temp_code), [&] {
            close();
            auto* activation = new TActivation_forms;
            activation->setAttribute(Qt::WA_DeleteOnClose);
            activation->usernm = in.usernames;
            activation->emails = in.email_address;
            activation->exec();
        });
    });
    sButton1->setEnabled(true);
}

} // namespace quorvel
