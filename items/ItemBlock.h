#pragma once

// The parameter block of a scene-item class: what its loader read from the
// class data of a level-file record, kept by the scene's item record for as
// long as the scene lives. Each class derives its own.
struct ItemBlock {
    virtual ~ItemBlock() = default;
};
