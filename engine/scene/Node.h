#pragma once
// The base of everything in the scene graph: an ordered list of children, a
// parent, a tag and a name, the enter/exit life cycle, the transform from
// position, anchor, scale, rotation and skew, the per-frame visit, and the
// cascading colour and opacity.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace ge {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Visit flags handed from parent to child.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1 << 0,     // this node's or an ancestor's transform changed
        FLAGS_CONTENT_SIZE_DIRTY = 1 << 1,  // this node's or an ancestor's content size changed
    };

    // A new autoreleased node, or null when init fails.
    static Node* create();

    ~Node() override;

    virtual std::string getDescription() const;

    // Ordering among siblings: lower z is drawn first; equal z by order of
    // arrival (the earlier add or reorder first).
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value without telling the parent or the event dispatcher.
    virtual void storeLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    // The x scale.
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    // Position as fractions of the parent's content size, applied at the next
    // visit and again whenever the parent's content size changes.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    // Depth; also becomes the global z order.
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Degrees; positive angles turn clockwise.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    // The two angles of the in-plane rotation; unequal angles shear the node.
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    // When set, the position places the node's origin instead of its anchor.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // The child must be non-null and have no parent; otherwise nothing is done
    // and an error is logged.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls back for the children matched by a name path: "a/b" (b below a),
    // "//name" (the whole subtree), "name/.." (the named grandchildren below
    // alphanumeric children); each segment is a regular expression matched
    // against whole names. The callback returns true to stop.
    virtual void enumerateChildren(const std::string& name,
                                   std::function<bool(Node*)> callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual std::ptrdiff_t getChildrenCount() const { return _children.size(); }
    // The node's own child list, also where a subclass answers getChildren
    // with another node's children (as a scroll view does with its content).
    const Vector<Node*>& getOwnChildren() const { return _children; }
    // Only the pointer: the node is not added to the parent's children.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual std::string getName() const { return _name; }
    virtual void setName(const std::string& name);

    // Never owned.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    // Retained.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // The program state that drawing subclasses draw with; retained, may be
    // null. Setting the held state again does nothing.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Takes the shared state of the program unless the held state already
    // uses it. A null program is refused with a log line.
    virtual void setGLProgram(GLProgram* glProgram);
    // The held state's program, or null without a state.
    GLProgram* getGLProgram() const;

    // Life cycle. Overrides call the node's own operation.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Removes this node's actions and scheduled callbacks, then its children's.
    virtual void cleanup();

    // Queues this node's render commands; nothing in the plain node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Recomputes model-view matrices where needed, sorts the children and
    // draws the subtree: children below z 0, the node, the other children.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The scene at the top of the parent chain, or null (also for a scene
    // asked about itself).
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    // Resume or pause this node's scheduled callbacks, actions and listeners.
    virtual void resume();
    virtual void pause();
    // The per-frame step (after scheduleUpdate); updates the components.
    virtual void update(float delta);
    virtual void updateTransform();

    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Replaces the computed transform until the next change of a property.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // Components: named objects that share the node's life and update.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Subclasses rebuild their vertex colours from the displayed values.
    virtual void updateColor() {}

    // Extra matrix applied after the node's own transform; null switches it off.
    void setAdditionalTransform(const Mat4* additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // parentTransform × the node-to-parent transform.
    Mat4 transform(const Mat4& parentTransform) const;
    // Applies a pending normalized position, combines the flags and
    // recomputes the model-view transform when either flag is set.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    bool isVisitableByVisitingCamera() const;
    // Parent model-view × node-to-parent, as of the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Which cameras draw the node (a bit set matched against camera flags).
    unsigned short getCameraMask() const { return _cameraMask; }
    void setCameraMask(unsigned short mask) { _cameraMask = mask; }

    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    // Runs the action on this node through its action manager; the action starts
    // paused when the node is not running. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    // Hooks called first by the four life-cycle operations.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }

protected:
    Node();

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                        bool setTag);
    void detachChild(Node* child, std::ptrdiff_t index, bool cleanup);
    // Calls step for each node of list that is still this node's child when
    // its turn comes; safe against steps that add or remove children.
    void forEachChild(const Vector<Node*>& list, const std::function<void(Node*)>& step) const;
    // onEnter on each of list, including children added meanwhile.
    void enterChildren(const Vector<Node*>& list);
    // onExit on each of list, including children detached meanwhile that
    // are still running.
    void exitChildren(const Vector<Node*>& list);
    // Runs the exit steps (when running) and cleanup (when asked) of each
    // node of removed, already taken out of its list, and detaches it.
    void detachRemovedChildren(const Vector<Node*>& removed, bool cleanup);
    // Clears the parent pointer of each node of list (for destructors).
    static void forgetParentOf(const Vector<Node*>& list);
    // Displayed = own × parent / 255, truncated; then updateColor.
    void applyParentOpacity(uint8_t parentOpacity);
    void applyParentColor(const Color3B& parentColor);
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;

    // How many children ahead a visit prefetches, and how much of each: the
    // members up to and including the model-view transform, and the first
    // members of a subclass (a drawing subclass declares first what its draw
    // reads).
    static constexpr std::ptrdiff_t kPrefetchChildren = 6;
    static constexpr std::size_t kVisitedBytes = 320;
    static constexpr std::size_t kSubclassVisitedBytes = 256;
    void prefetchChild(std::ptrdiff_t index) const;

    // Sets transform updated, transform dirty and inverse dirty together.
    void raiseTransformFlags() {
        _transformUpdated = _transformDirty = _inverseDirty = true;
    }

    // Order of arrival handed to the next added or reordered child.
    static int globalOrderOfArrival;

    // What a frame of a moving node reads and writes comes first, so that it
    // shares a few cache lines: a scene of thousands of sprites is walked
    // every frame. The rest follows.
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    unsigned short _cameraMask = 1;  // the default camera's flag
    // The first visit hands FLAGS_CONTENT_SIZE_DIRTY down to the children.
    bool _contentSizeDirty = true;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _useAdditionalTransform = false;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    bool _reorderChildDirty = false;
    Vector<Node*> _children;
    GLProgramState* _glProgramState = nullptr;
    Node* _parent = nullptr;
    mutable Mat4 _transform;
    Mat4 _modelViewTransform;

    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;
    mutable Mat4 _inverse;
    Mat4 _additionalTransform;
    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    int _orderOfArrival = 0;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _isTransitionFinished = false;
    ComponentContainer* _componentContainer = nullptr;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B(255, 255, 255);
    Color3B _realColor = Color3B(255, 255, 255);
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Sibling order: local z order, then order of arrival.
bool nodeComparisonLess(Node* a, Node* b);

}  // namespace ge
