/*
 * Builds layout tree nodes: a section node holds its id as name, its title, its groups and its
 * header cell id, and a row or column node takes its children by move; every other field keeps
 * Node's default.
 */
#include "kit/layout/LayoutSpec.h"

namespace tq::layout
{
    Node section (const juce::String& id, const juce::String& title,
                  std::vector<Group> groups, const juce::String& headerId)
    {
        Node n;
        n.kind = NodeKind::section;
        n.name = id;
        n.title = title;
        n.groups = std::move (groups);
        n.headerId = headerId;
        return n;
    }

    Node row (std::vector<Node> children)
    {
        Node n;
        n.kind = NodeKind::row;
        n.children = std::move (children);
        return n;
    }

    Node column (std::vector<Node> children)
    {
        Node n;
        n.kind = NodeKind::column;
        n.children = std::move (children);
        return n;
    }
}
