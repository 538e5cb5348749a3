// The splash window's text lines (resource 3999), drawn over its 500 x 303 picture.
#include "Resources/Resources.h"

namespace kdw {

namespace {

constexpr unsigned kSplashText = 3999;

const SplashTextRecord kLines[] = {
    {"Version 3.0", "Arial", "Brb", 24, 255, 255, 255, 470, 250},
    {"Copyright (C) Zandorin. All rights reserved.", "Arial", "rb", 14, 255, 255, 255, 470, 272},
    {"This program is protected by copyright law; see About in Help.", "Arial", "cb", 14, 255, 255, 255, 250, 288},
};

} // namespace

std::span<const SplashTextRecord> SplashTextItems(unsigned id) {
    if (id != kSplashText)
        return {};
    return kLines;
}

} // namespace kdw
