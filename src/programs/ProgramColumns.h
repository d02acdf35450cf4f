#pragma once

namespace quorvel {

// Lengths of dev_prog's character columns (src/data/schema.sql): the boxes
// that fill them take no more, so the server never refuses a value as too
// long. A test compares these with the server's own column definitions.
struct ProgramColumns
{
    static constexpr int kTitle = 150;        // title_dev
    static constexpr int kLocation = 150;     // specific_loc
    static constexpr int kBeneficiaries = 50; // num_benef
    static constexpr int kRemarks = 200;      // remark_status
};

} // namespace quorvel
