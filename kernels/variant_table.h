// Turns a compile-time variant into a table that a run-time value can index.
#pragma once

#include "kernels/row_contract.h"

#include <array>
#include <utility>

namespace tesmar {

// {variant<0>(), variant<1>(), ...}
template <class Index, uint32_t count>
constexpr auto tabulate(auto variant)
{
    const auto expand = [&]<uint32_t... index>(std::integer_sequence<uint32_t, index...>)
    {
        return std::array{variant.template operator()<static_cast<Index>(index)>()...};
    };
    return expand(std::make_integer_sequence<uint32_t, count>{});
}

constexpr auto byRowType(auto variant)
{
    return tabulate<tRowType, kRowTypeCount>(variant);
}

constexpr tRowDispatch byFlagWord(auto variant)
{
    return tabulate<uint32_t, kFlagWordCount>(variant);
}

} // namespace tesmar
