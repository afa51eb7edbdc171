/*
 * Translates between comparison kinds and their text forms using two fixed tables. The first maps
 * every accepted spelling of an operator (symbolic, alphabetic or XML-escaped) to a kind. The
 * second maps each kind to its name and its preferred symbolic and alphabetic operators.
 * TypeFromOperator reads the first table; TypeToName and TypeToOperator both go through KindEntry,
 * which reads the second.
 */
#include "index/Compare.h"

#include <stdexcept>
#include <unordered_map>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// Both tables are built during static initialisation and never change, so
// lookups from any thread need no lock.
const std::unordered_map<std::string, Compare::Type> CompareOperatorTable = {
    {"==", Compare::EQUAL},
    {"=", Compare::EQUAL},
    {"eq", Compare::EQUAL},
    {"in", Compare::EQUAL},
    {"!=", Compare::NOT_EQUAL},
    {"ne", Compare::NOT_EQUAL},
    {"not_in", Compare::NOT_EQUAL},
    {"<", Compare::LESS_THAN},
    {"lt", Compare::LESS_THAN},
    {"&lt;", Compare::LESS_THAN},
    {"<=", Compare::LESS_THAN_EQUAL},
    {"lte", Compare::LESS_THAN_EQUAL},
    {"&lt;=", Compare::LESS_THAN_EQUAL},
    {">", Compare::GREATER_THAN},
    {"gt", Compare::GREATER_THAN},
    {"&gt;", Compare::GREATER_THAN},
    {">=", Compare::GREATER_THAN_EQUAL},
    {"gte", Compare::GREATER_THAN_EQUAL},
    {"&gt;=", Compare::GREATER_THAN_EQUAL},
    {"&", Compare::CONTAINS},
    {"~", Compare::NOT_CONTAINS},
};

// Each symbolic operator here is also a key of CompareOperatorTable, so TypeToOperator followed by
// TypeFromOperator gives back the same kind: CONTAINS gives "&", which maps back to CONTAINS.
const std::unordered_map<int, CompareKindEntry> CompareKindTable = {
    {Compare::EQUAL, {"Compare::EQUAL", "==", "eq"}},
    {Compare::NOT_EQUAL, {"Compare::NOT_EQUAL", "!=", "ne"}},
    {Compare::LESS_THAN, {"Compare::LESS_THAN", "<", "lt"}},
    {Compare::LESS_THAN_EQUAL, {"Compare::LESS_THAN_EQUAL", "<=", "lte"}},
    {Compare::GREATER_THAN, {"Compare::GREATER_THAN", ">", "gt"}},
    {Compare::GREATER_THAN_EQUAL, {"Compare::GREATER_THAN_EQUAL", ">=", "gte"}},
    {Compare::CONTAINS, {"Compare::CONTAINS", "&", "and"}},
    {Compare::NOT_CONTAINS, {"Compare::NOT_CONTAINS", "~", "not"}},
};

const CompareKindEntry& KindEntry(Compare::Type type)
{
    const auto found = CompareKindTable.find(static_cast<int>(type));
    if (found == CompareKindTable.end()) {
        // A Type value outside 0..7, possible after casting a stored int32_t, finds no entry and
        // throws instead of yielding an empty entry.
        throw std::runtime_error{"invalid comparison type encountered"};
    }
    return found->second;
}

}  // namespace
}  // namespace internal

Compare::Type Compare::TypeFromOperator(const std::string& opString)
{
    // The lookup is exact and case-sensitive: "EQ", or "==" with surrounding spaces, is not found
    // and throws.
    const auto found = internal::CompareOperatorTable.find(opString);
    if (found == internal::CompareOperatorTable.end()) {
        throw std::runtime_error{Utility::BoundedText(opString) +
                                 " is not a valid comparison operator."};
    }
    return found->second;
}

// Throws through KindEntry for a kind with no table entry.
std::string Compare::TypeToName(const Type type) { return internal::KindEntry(type).name; }

std::string Compare::TypeToOperator(const Type type, const bool asAlpha)
{
    const auto& entry = internal::KindEntry(type);
    // For example, LESS_THAN_EQUAL gives "<=", or "lte" when asAlpha is set.
    return asAlpha ? entry.alphabeticOperator : entry.symbolicOperator;
}

}  // namespace BAM
}  // namespace Zorvik
