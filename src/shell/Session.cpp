#include "Session.h"

namespace quorvel {

Session& session()
{
    static Session s;
    return s;
}

} // namespace quorvel
