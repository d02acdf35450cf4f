#include "FormPlacement.h"

#include "DataConn.h"

namespace quorvel {

void refreshTransactions()
{
    if (DataCon && DataCon->Transactions)
        DataCon->Transactions->open();
}

} // namespace quorvel
