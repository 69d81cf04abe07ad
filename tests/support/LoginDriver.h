#pragma once

#include "ModalUser.h"

#include <functional>
#include <utility>

// Plays the user at the login dialog that opens next, while the test waits inside its
// modal loop: types account and password and presses "登 录", or presses "关 闭".
// whileOpen runs first, with the dialog on screen. Message boxes on the way (a server
// that cannot be asked about updates) are answered with OK, or No; after the dialog,
// modal windows are left alone.
class LoginDriver : public ModalUser {
public:
    enum class Action { LogIn, Cancel };

    explicit LoginDriver(Action action, std::function<void()> whileOpen = {})
    {
        AnswerAnyWith(QMessageBox::Ok, QMessageBox::No);
        StopAfterLastStep();
        if (action == Action::Cancel)
            CancelLogin(std::move(whileOpen));
        else
            LogIn(std::move(whileOpen));
    }
};
