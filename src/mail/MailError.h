#pragma once

#include "Errors.h"

namespace quorvel {

// Mail could not be sent; the text is the mail library's or the server's.
class MailError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

} // namespace quorvel
