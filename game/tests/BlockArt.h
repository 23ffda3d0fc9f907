#pragma once
// Source strips for block pictures in tests: every material kind gets a
// strip of known width and rows in the default art set, put back as it was
// at the end.

#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "objects/Material.h"

#include <memory>
#include <vector>

inline Lark::MemoryImage* NewStrip(int width, int rows, int cellHeight = 12)
{
    auto* image = new Lark::MemoryImage(static_cast<Lark::GraphicsHost*>(nullptr));
    image->Create(width, rows * cellHeight);
    image->mRows = rows;
    // Each row its own colour, so that pictures can be compared by content.
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < rows * cellHeight; ++y)
    {
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = 0xFF000000u | static_cast<uint32_t>((y / cellHeight) * 40 << 8) | static_cast<uint32_t>(x);
    }
    image->BitsChanged();
    return image;
}

class BlockArtScope
{
public:
    // rows of the strip per kind 1..8; lava's strip has 17 (flow, break
    // and health cells).
    explicit BlockArtScope(int width = 90, int rows = 6) : mSavedSet(Lark::gMaterialSet)
    {
        Lark::gMaterialSet = 0;
        Set(Lark::IMAGE_BLOCK_WOOD_ID, NewStrip(width, rows));
        Set(Lark::IMAGE_BLOCK_STONE_ID, NewStrip(width, rows));
        Set(Lark::IMAGE_BLOCK_STEEL_ID, NewStrip(width, rows));
        Set(Lark::IMAGE_BLOCK_VINE_ID, NewStrip(width, rows));
        Set(Lark::IMAGE_BLOCK_VINETHICK_ID, NewStrip(width, rows));
        Set(Lark::IMAGE_BLOCK_LAVA_ID, NewStrip(width, 17));
        Set(Lark::IMAGE_BLOCK_FORCEFIELD_ID, NewStrip(width, 2));
        Set(Lark::IMAGE_BLOCK_PERM_ID, NewStrip(width, 1));
    }
    ~BlockArtScope()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            *Lark::GetImageRefById(it->first) = it->second;
        Lark::gMaterialSet = mSavedSet;
    }

    // Replaces the image of an id for the scope's life.
    void Set(int id, Lark::MemoryImage* image)
    {
        mImages.emplace_back(image);
        Lark::Image** slot = Lark::GetImageRefById(id);
        mSaved.emplace_back(id, *slot);
        *slot = image;
    }

private:
    int mSavedSet;
    std::vector<std::unique_ptr<Lark::MemoryImage>> mImages;
    std::vector<std::pair<int, Lark::Image*>> mSaved;
};
