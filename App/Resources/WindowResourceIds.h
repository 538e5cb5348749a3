// Resource ids of the Selection Info window and of the About box's credits sheet.
#pragma once

namespace kdw {

// The Selection Info window: its caption and Copy item, the list's column headings, and its two
// dialog templates (with the tree and the report list; with a plain list box).
inline constexpr unsigned kIdsSelectionInfo = 4364;
inline constexpr unsigned kIdsCopyMenuItem = 4392;
inline constexpr unsigned kIdsFieldColumn = 344;
inline constexpr unsigned kIdsValueColumn = 345;
inline constexpr unsigned kIddObjInfoTree = 31854;
inline constexpr unsigned kIddObjInfoList = 31855;
// The controls of both templates.
inline constexpr int kIdObjInfoCopy = 57634;
inline constexpr int kIdObjInfoTree = 101;
inline constexpr int kIdObjInfoList = 103;
inline constexpr int kIdObjInfoHeading = 104;

// The credits sheet: its caption, the pages' templates and captions, the OK button's text and the
// animation strip.
inline constexpr unsigned kIdsCreditsCaption = 333;
inline constexpr unsigned kIddCreditsEngineering = 311, kIdsCreditsEngineering = 334;
inline constexpr unsigned kIddCreditsQuality = 312, kIdsCreditsQuality = 335;
inline constexpr unsigned kIddCreditsInitials = 313, kIdsCreditsInitials = 336;
inline constexpr unsigned kIddCreditsZooKeepers = 316, kIdsCreditsZooKeepers = 339;
inline constexpr unsigned kIddCreditsHallOfFame = 319, kIdsCreditsHallOfFame = 342;
inline constexpr unsigned kIdsCreditsAppreciate = 343;
inline constexpr unsigned kIdbAnimationStrip = 42;

void RegisterInfoWindowResources();
void RegisterCreditsResources();

} // namespace kdw
