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

    m_firstNameEdit = makeEdit(this, "sEdit1", QStringLiteral("First name"));
    m_lastNameEdit = makeEdit(this, "sEdit2", QStringLiteral("Last name"));
    m_userNameEdit = makeEdit(this, "sEdit3", QStringLiteral("Username"));
    m_passwordEdit = makeEdit(this, "sEdit4", QStringLiteral("New password"));
    setPasswordInput(m_passwordEdit);
    m_positionEdit = makeEdit(this, "sEdit5", QStringLiteral("Position"));
    m_officeBox = new QComboBox(this);
    m_officeBox->setObjectName(QStringLiteral("sComboBox1"));
    m_officeBox->setEditable(false);
    m_officeBox->setAccessibleName(QStringLiteral("Office"));
    m_officeBox->setMinimumWidth(320);
    // An office is only picked from the list: typed keys do not search it.
    m_officeBox->installEventFilter(this);
    m_emailEdit = makeEdit(this, "sEdit6", QStringLiteral("Valid Email address"));
    m_sendingNotice = new QLabel(QStringLiteral("Sending activation code to your email."), this);
    m_sendingNotice->setObjectName(QStringLiteral("sLabel1"));
    m_sendingNotice->setAccessibleName(m_sendingNotice->text());
    m_sendingNotice->setVisible(false);
    // Why "Sign Up" is greyed, beside it.
    m_reasonLabel = new QLabel(QStringLiteral("This user name is already taken."), this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setVisible(false);
    m_signUpButton = new QPushButton(QStringLiteral("Sign Up"), this);
    m_signUpButton->setObjectName(QStringLiteral("sButton1"));
    m_signUpButton->setAccessibleName(QStringLiteral("Sign Up"));
    m_signUpButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(m_firstNameEdit, 0, 0);
    grid->addWidget(m_lastNameEdit, 0, 1);
    grid->addWidget(m_userNameEdit, 1, 0, 1, 2);
    grid->addWidget(m_passwordEdit, 2, 0, 1, 2);
    grid->addWidget(m_positionEdit, 3, 0, 1, 2);
    grid->addWidget(m_officeBox, 4, 0, 1, 2);
    grid->addWidget(m_emailEdit, 5, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(m_sendingNotice);
    layout->addWidget(m_reasonLabel);
    layout->addWidget(m_signUpButton);

    setTabOrder(m_firstNameEdit, m_lastNameEdit);
    setTabOrder(m_lastNameEdit, m_userNameEdit);
    setTabOrder(m_userNameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_positionEdit);
    setTabOrder(m_positionEdit, m_officeBox);
    setTabOrder(m_officeBox, m_emailEdit);
    setTabOrder(m_emailEdit, m_signUpButton);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Sign Up"));

    connect(m_officeBox, qOverload<int>(&QComboBox::activated), this, [this] { onOfficeChosen(); });
    connect(m_userNameEdit, &QLineEdit::textChanged, this, [this] { onUserNameEdited(); });
    connect(m_signUpButton, &QPushButton::clicked, this, [this] { onSignUpClicked(); });
}

void TSignup_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    refreshPasswordInputs(this);
    centreOnMainWindow(this);
    m_signUpButton->setFocus();
}

void TSignup_forms::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

bool TSignup_forms::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_officeBox && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TSignup_forms::FormActivate()
{
    m_loader.run(this, [&] {
        // The list is filled afresh; a pick made before stays picked.
        const QString picked = m_officeBox->currentIndex() >= 0 ? m_officeBox->currentText() : QString();
        const QStringList names = SignupRules::officeNames();
        m_officeBox->clear();
        m_officeBox->addItems(names);
        m_officeBox->setCurrentIndex(picked.isNull() ? -1 : names.indexOf(picked));
    });
}

void TSignup_forms::onOfficeChosen()
{
    if (m_officeBox->currentText().isEmpty())
        return;
    guarded(this, [&] { officeid = SignupRules::officeIdOf(m_officeBox->currentText()); });
}

void TSignup_forms::onUserNameEdited()
{
    guarded(this, [&] {
        const bool available = SignupRules::userNameAvailable(m_userNameEdit->text());
        m_signUpButton->setEnabled(available);
        m_reasonLabel->setVisible(!available);
    });
}

void TSignup_forms::onSignUpClicked()
{
    m_signUpButton->setEnabled(false);
    guarded(this, [&] {
        const SignupInput in{m_firstNameEdit->text(), m_lastNameEdit->text(), m_userNameEdit->text(),
                             m_passwordEdit->text(),  m_positionEdit->text(), m_emailEdit->text()};
        if (!SignupRules::complete(in, m_officeBox->currentIndex() >= 0))
            return;
        // The account, its login and the mail with the code, in one step on
        // the server; the mail service sends it.
        SignupRules::insertAccount(in, officeid);
        m_sendingNotice->setVisible(true);
        m_sendingNotice->repaint();
        close();
        auto* activation = new TActivation_forms;
        activation->setAttribute(Qt::WA_DeleteOnClose);
        activation->usernm = in.usernames;
        activation->emails = in.email_address;
        activation->exec();
    });
    m_signUpButton->setEnabled(true);
}

} // namespace quorvel
