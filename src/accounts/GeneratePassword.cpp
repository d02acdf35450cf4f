#include "GeneratePassword.h"

#include "Errors.h"

#include <sodium.h>

namespace quorvel {
namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw QuorvelError(QStringLiteral("The cryptography library could not start."));
}

template <std::size_t N> QChar drawFrom(const char (&alphabet)[N])
{
    // N counts the terminating zero.
    return QLatin1Char(alphabet[randombytes_uniform(static_cast<std::uint32_t>(N - 1))]);
}

} // namespace

QString GeneratePassword(int length, TPasswordModes modes)
{
    QString result;
    if (!modes)
        return result;
    ensureSodium();
    while (result.size() < length) {
        // Only the capital and the extra character run out; without lower
        // case and digits the password ends once both are used.
        if (!(modes & (pmLower | pmNumbers | pmUpper | pmExtra)))
            break;
        switch (randombytes_uniform(4)) {
        case 0:
            if (modes & pmLower)
                result += drawFrom(cLower);
            break;
        case 1:
            if (modes & pmUpper) {
                result += drawFrom(cUpper);
                modes &= ~TPasswordModes(pmUpper);
            }
            break;
        case 2:
            if (modes & pmNumbers)
                result += drawFrom(cNumbers);
            break;
        default:
            if (modes & pmExtra) {
                result += drawFrom(cExtra);
                modes &= ~TPasswordModes(pmExtra);
            }
            break;
        }
    }
    return result;
}

std::uint32_t RandomCode(unsigned digits)
{
    ensureSodium();
    std::uint32_t bound = 1;
    for (unsigned i = 0; i < digits && i < 9; ++i)
        bound *= 10;
    return randombytes_uniform(bound);
}

} // namespace quorvel
