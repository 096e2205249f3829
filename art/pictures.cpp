/*
 * Expands the registry rows at compile time into one constant table, which pictures() returns as a
 * view.
 */
#include "art/pictures.h"

#include <array>
#include <utility>

namespace art {

namespace {

template <size_t... I>
constexpr std::array<Picture, sizeof...(I)> table_of(std::index_sequence<I...>) {
    constexpr auto& rows = pictures::rows;
    // A same_as of 0 selects the row's own id; an id without a draw definition fails at link time.
    return {Picture{rows[I].id, rows[I].name, rows[I].bits, rows[I].size,
                    draw<rows[I].same_as ? rows[I].same_as : rows[I].id>}...};
}

constexpr auto table = table_of(std::make_index_sequence<pictures::rows.size()>{});

}  // namespace

std::span<const Picture> pictures() { return table; }

}  // namespace art
