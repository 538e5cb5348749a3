// The templates and texts of the three selection dialogs (by entity type, by layer, by attribute).
#pragma once

namespace kdw {

inline constexpr unsigned kIddSelectByLayer = 31851;
inline constexpr unsigned kIddSelectByType = 31852;
inline constexpr unsigned kIddSelectByAttribute = 31853;

// The names of the fixed entries of the entity-type list.
inline constexpr unsigned kIdsTypeLine = 47;
inline constexpr unsigned kIdsTypeCircle = 48;
inline constexpr unsigned kIdsTypeArc = 49;
inline constexpr unsigned kIdsTypeText = 51;
inline constexpr unsigned kIdsTypeGroup = 52;
inline constexpr unsigned kIdsTypeObject = 54;

// Registers the templates and texts (once per process).
void RegisterSelectionDialogs();

} // namespace kdw
