// Node loaders: the factories that a timeline file's nodes name by class.
//
// Every node object of a timeline file (timeline_reader.h) names a loader
// class ("class"); the reader looks the name up in its NodeLoaderLibrary and
// asks that loader to create the node. The reader then applies the file's
// properties according to what the created node is (a Sprite gets its
// frame, a Label its text, ...), so a game class deriving from Layer or
// Sprite only needs a loader that makes it.
//
// Rules:
// - A new library made by newDefaultNodeLoaderLibrary() holds the default
//   loaders: "Node", "Layer", "LayerColor", "Sprite", "Scale9Sprite",
//   "Label", "LabelTTF", "LabelBMFont", "Menu", "MenuItemImage",
//   "ControlButton" (a ui::Button whose touches reach control selectors),
//   "ParticleSystem" and "ParticleSystemQuad".
// - registerNodeLoader replaces a loader already registered under the name.
// - A loader that returns null makes the reader skip that node and its
//   children (one log line); for the file's root the read fails.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace engine {

class TimelineReader;

class NodeLoader : public RefCounted {
public:
    // A new node for a file node of this loader's class; `parent` is the
    // node it will be added to (null for the root).
    virtual Ref<Node> createNode(Node* parent, TimelineReader* reader) = 0;

    // A loader that calls `factory`.
    static Ref<NodeLoader> fromFunction(std::function<Ref<Node>()> factory);

protected:
    ~NodeLoader() override = default;
};

// A loader for any class with a static T::create() returning Ref<T>.
template <class T>
class NodeLoaderFor : public NodeLoader {
public:
    Ref<Node> createNode(Node*, TimelineReader*) override { return Ref<Node>(T::create()); }
};

class NodeLoaderLibrary : public RefCounted {
public:
    // An empty library.
    static Ref<NodeLoaderLibrary> create();
    // A library with the default loaders.
    static Ref<NodeLoaderLibrary> newDefaultNodeLoaderLibrary();

    void registerDefaultNodeLoaders();
    // A null loader logs one line and changes nothing.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    // Null when none is registered under the name.
    NodeLoader* getNodeLoader(const std::string& className) const;

private:
    std::map<std::string, Ref<NodeLoader>> loaders_;
};

}  // namespace engine
