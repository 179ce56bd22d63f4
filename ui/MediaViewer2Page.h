#pragma once
#include "ui/MediaViewer2Element.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One page of a viewer: its elements in the order they were declared, its
// background picture and where "previous", "next" and the timer lead.
struct CMediaViewer2Page {
    // "-" or "--" leaves the page without a background of its own.
    CMediaViewer2Page(const std::string& back, int32_t previous, int32_t next, int32_t time)
        : background(back == "-" || back == "--" ? std::string() : back), previousPage(previous), nextPage(next),
          time(time)
    {
    }

    // The first element of that name (case counts); null when none.
    CMediaViewer2Element* FindElement(const std::string& name) const
    {
        for (const auto& element : elements)
            if (element->name == name)
                return element.get();
        return nullptr;
    }

    // Elements keep their addresses: the viewer holds the dragged one.
    std::vector<std::unique_ptr<CMediaViewer2Element>> elements;
    std::string background;
    // -1: the page before or after it.
    int32_t previousPage;
    int32_t nextPage;
    // Milliseconds before the page turns by itself; -1 never.
    int32_t time;
};
