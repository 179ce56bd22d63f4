// Script functions of the 3D characters and of the current fixed 3D view.
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "script/ScriptClasses.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <algorithm>
#include <cmath>

namespace {

// SignedAngle compares this with squared lengths, so it saves a square root: 0.0001 squared stands
// for a length of about 0.01, and vectors that short or shorter have no usable direction.
constexpr float kShortestVector = 0.0001f;  // squared length

// Looked up afresh on each call, never cached, because SetManager can change the manager between
// two script calls. Null when there is no manager or the manager has no core, so callers test the
// result before using it.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// The 3D item of that name; an item of another kind counts as none. line:
// the not-found log line, logged with the name when there is none.
C3DItem* Find(const char* name, const char* line)
{
    CScriptCore* core = Core();
    // A null name stops here and never reaches FindItem; it then takes the same not-found route as
    // an unknown name.
    CItem* item = core && name ? core->FindItem(name) : nullptr;
    // The kind is tested before the cast, and both must agree. An item that exists under this name
    // but is of another kind therefore ends as null, just like a missing one.
    auto* character = item && item->GetKind() == CItem::k3D ? dynamic_cast<C3DItem*>(item) : nullptr;
    // A null line makes the search silent, which GetPosition3D and GetRotation3D need because they
    // still have the scene objects to try. The line serves as the format string, so it must hold
    // exactly one %s for the name.
    if (!character && line)
        LogMessage(line, name ? name : "");
    return character;
}

// Null without a core, and possibly with one when no 3D view is current, so each user checks it.
CFixedView3DItem* View()
{
    CScriptCore* core = Core();
    return core ? core->GetCurView3D() : nullptr;
}

// The scene object of that name in the current view's model; null when none.
const C3DObject* FindViewObject(const char* name)
{
    // Searches only the view that is current at the time of the call; the same name can give
    // another answer after a change of view.
    CFixedView3DItem* view = View();
    return view && name ? view->scene.FindObject(name) : nullptr;
}

// Turns a script argument into a plain value. A null pointer becomes a default-constructed one, so
// the functions below can pass their arguments on unchecked; a nil argument does not cancel the
// call, it acts with that default.
C3DVector ValueOf(const Vector3D* v) { return v ? v->value : C3DVector(); }
CQuaternion ValueOf(const Quaternion3D* q) { return q ? q->value : CQuaternion(); }

// Common part of the two GotoPosition3D functions. It only prepares the walk: the path, the
// behaviour and its argument are handed to the item, and nothing here moves it.
void Goto(C3DItem& item, const C3DVector& target, const CQuaternion* rotation, const char* ground,
          const char* behaviour, const char* argument)
{
    CFixedView3DItem* view = item.GetView();
    // The path starts at the item's position at this moment and is computed once, so a later
    // change of the script's target vector has no effect on it. Without a view the path is a
    // default-constructed one, and the item still receives it together with the behaviour.
    const CNavPath path = view ? view->FindPath(ground ? ground : "", item.GetPosition(), target) : CNavPath();
    // Null means that no final rotation was asked for, which is different from a default rotation:
    // it selects the other SetPath overload.
    if (rotation)
        item.SetPath(path, *rotation);
    else
        item.SetPath(path);
    // A null behaviour or argument is passed as empty text, so the item's setters are called on
    // every walk and not only when the script gives a value.
    item.SetBehavior(behaviour ? behaviour : "");
    item.SetInterpolationArgument(argument ? argument : "");
}

}  // namespace

// ---- Items --------------------------------------------------------------------------------

Vector3D CScriptFunction::GetPosition3D(const char* name)
{
    // Items come first: when a 3D item and a scene object share a name, the item's position is
    // returned. This first search is silent, since failing it is not yet an error.
    if (C3DItem* item = Find(name, nullptr))
        return {item->GetPosition()};
    // World position of the object's frame, so the result does not depend on the parents the
    // object may hang from.
    if (const C3DObject* object = FindViewObject(name))
        return {object->frame.WorldPosition()};
    // Reached only when both searches have failed.
    LogMessage("Erreur ( CScriptFunction \\ GetPosition3D ) : %s est introuvable", name ? name : "");
    return {};
}

Quaternion3D CScriptFunction::GetRotation3D(const char* name)
{
    // Same search order as GetPosition3D, so for a given name both functions answer about the same
    // thing.
    if (C3DItem* item = Find(name, nullptr))
        return {item->GetRotation()};
    if (const C3DObject* object = FindViewObject(name))
        return {object->frame.WorldRotation()};
    LogMessage("Erreur ( CScriptFunction \\ GetRotation3D ) : %s est introuvable", name ? name : "");
    return {};
}

void CScriptFunction::SetPosition3D(const char* name, Vector3D* position)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ Set3DPosition ) : l'item %s est introuvable"))
        item->SetPosition(ValueOf(position), true);
}

void CScriptFunction::SetRotation3D(const char* name, Quaternion3D* rotation)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ SetRotation3D ) : l'item %s est introuvable"))
        item->SetRotation(ValueOf(rotation));
}

void CScriptFunction::SetOrientation3DRotation(const char* name, Quaternion3D* rotation)
{
    // The type returned by ValueOf picks the SetOrientation overload: a quaternion here, a
    // direction vector in SetOrientation3D. Both functions log the same text when the item is
    // missing.
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ SetOrientation3D ) : l'item %s est introuvable"))
        item->SetOrientation(ValueOf(rotation));
}

void CScriptFunction::SetOrientation3D(const char* name, Vector3D* direction)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ SetOrientation3D ) : l'item %s est introuvable"))
        item->SetOrientation(ValueOf(direction));
}

double CScriptFunction::GetAngle3D(const char* name, Vector3D* point)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GetAngle3D ) : l'item %s est introuvable");
    // An unknown item gives 0.0, which is also a possible angle; only the log line tells the two
    // apart.
    return item ? item->GetAngleTo(ValueOf(point)) : 0.0;
}

void CScriptFunction::GotoPosition3D(const char* name, Vector3D* target, const char* ground, const char* behaviour,
                                     const char* argument)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GotoPosition3D ) : l'item %s est introuvable"))
        Goto(*item, ValueOf(target), nullptr, ground, behaviour, argument);
}

void CScriptFunction::GotoPosition3DRotation(const char* name, Vector3D* target, Quaternion3D* rotation,
                                             const char* ground, const char* behaviour, const char* argument)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GotoPosition3D ) : l'item %s est introuvable")) {
        // Goto takes a pointer, so the rotation needs a local that lives through the call. A nil
        // rotation still arrives as a non-null pointer to the default quaternion, and so counts as
        // a requested final rotation.
        const CQuaternion finalRotation = ValueOf(rotation);
        Goto(*item, ValueOf(target), &finalRotation, ground, behaviour, argument);
    }
}

void CScriptFunction::PlayAnim3D(const char* name, const char* state, float)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ PlayAnim3DItem ) : l'item %s est introuvable"))
        item->PlayAnimation(state ? state : "");
}

void CScriptFunction::AddAnim3D(const char* name, const char* state, float frame)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ AddAnim3D ) : l'item %s est introuvable"))
        item->AddAnimation(state ? state : "", frame);
}

void CScriptFunction::SetAnimEvent3D(const char* name, const char* event)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ PlayEvent3DItem ) : l'item %s est introuvable"))
        item->SetEvent(event ? event : "");
}

void CScriptFunction::StopAnim3D(const char* name)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ StopAnim3DItem ) : l'item %s est introuvable"))
        item->StopAnimation();
}

void CScriptFunction::PauseAnim3D(const char* name, bool run)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ PauseAnim3DItem ) : l'item %s est introuvable"))
        item->SetPlaying(run);
}

void CScriptFunction::SetAnimSpeed3D(const char* name, float framesPerSecond)
{
    // Written straight into the item's field with no range check; zero and negative speeds are
    // stored as given.
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ SetAnim3DItemSpeed ) : l'item %s est introuvable"))
        item->animationSpeed = framesPerSecond;
}

double CScriptFunction::GetAnimSpeed3D(const char* name)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GetAnimSpeed3D ) : l'item %s est introuvable");
    return item ? item->animationSpeed : 0.0;
}

std::string CScriptFunction::GetAnim3D(const char* name)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GetAnim3D ) : l'item %s est introuvable");
    return item ? item->GetAnimationName() : std::string();
}

void CScriptFunction::SetAnimBehavior3D(const char* name, const char* behaviour)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ SetAnimBahavior3D ) : l'item %s est introuvable"))
        item->SetBehavior(behaviour ? behaviour : "");
}

std::string CScriptFunction::GetAnimBehavior3D(const char* name)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GetAnimBehavior3D ) : l'item %s est introuvable");
    return item ? item->GetBehavior() : std::string();
}

void CScriptFunction::ClearPath3D(const char* name)
{
    if (C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ ClearPath3D ) : l'item %s est introuvable"))
        item->ClearPath();
}

bool CScriptFunction::ComputePathNextPosition3D(const char* name, float distance)
{
    C3DItem* item =
        Find(name, "Erreur ( CScriptFunction \\ ComputeNextPathPosition3D ) : l'item %s est introuvable");
    // An unknown item also gives false, so a script that waits for true must be sure that the item
    // exists.
    return item && item->ComputePathNextPosition(distance);
}

Vector3D CScriptFunction::GetPathNextPosition3D(const char* name)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ NextPathPosition3D ) : l'item %s est introuvable");
    return {item ? item->GetPathNextPosition() : C3DVector()};
}

Vector3D CScriptFunction::GetPathEndPosition3D(const char* name)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ GetPathEndPosition3D ) : l'item %s est introuvable");
    return {item ? item->GetPathEndPosition() : C3DVector()};
}

void CScriptFunction::SteerTowardsPosition3D(const char* name, Vector3D* point, float fraction)
{
    if (C3DItem* item =
            Find(name, "Erreur ( CScriptFunction \\ SteerTowardsPosition3D ) : l'item %s est introuvable"))
        item->SteerTowards(ValueOf(point), fraction);
}

bool CScriptFunction::FinalizeInterpolation3D(const char* name, float positionFraction, float rotationFraction)
{
    C3DItem* item = Find(name, "Erreur ( CScriptFunction \\ FinalizeInterpolation3D ) : l'item %s est introuvable");
    // False for an unknown item too, as in ComputePathNextPosition3D: it does not prove that
    // interpolation is still under way.
    return item && item->FinalizeInterpolation(positionFraction, rotationFraction);
}

// ---- The current view --------------------------------------------------------------------

Vector3D CScriptFunction::GetClic3D()
{
    const CFixedView3DItem* view = View();
    // Reads the point stored in the view without computing anything. With no current view the
    // answer is a default vector, and nothing is logged.
    return {view ? view->clickPoint : C3DVector()};
}

Vector3D CScriptFunction::GetRay3D()
{
    const CFixedView3DItem* view = View();
    return {view ? view->hoverPoint : C3DVector()};
}

std::string CScriptFunction::GetUserInfo3D(const char* node)
{
    const CFixedView3DItem* view = View();
    return view && node ? view->GetUserInfo(node) : std::string();
}

// Looks only among the scene objects of the current view. The name of a 3D item alone gives 0
// here, although GetPosition3D would find it.
int32_t CScriptFunction::FrameExists(const char* name) { return FindViewObject(name) ? 1 : 0; }

// ---- Vectors -----------------------------------------------------------------------------

double CScriptFunction::Distance(Vector3D* a, Vector3D* b) { return (ValueOf(a) - ValueOf(b)).Length(); }

// Angle between a and b in radians, from -pi to pi, with the sign taken from the axis. With the
// standard cross product, a = (1,0,0), b = (0,1,0) and axis = (0,0,1) give c = 0 and a x axis =
// (0,-1,0), whose dot product with b is -1, hence about -1.571. Swapping a and b gives +1.571.
double CScriptFunction::SignedAngle(Vector3D* a, Vector3D* b, Vector3D* axis)
{
    const C3DVector u = ValueOf(a), v = ValueOf(b);
    // Must come before the divisions by the lengths below, which would divide by zero for a null
    // vector.
    if (u.LengthSquared() <= kShortestVector || v.LengthSquared() <= kShortestVector)
        return 0.0;
    const C3DVector unitU = u * (1.0f / u.Length());
    const C3DVector unitV = v * (1.0f / v.Length());
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // returns NaN.
    const float c = std::clamp(C3DVector::Dot(unitU, unitV), -1.0f, 1.0f);
    // Only the sign matters here, so the axis need not be of unit length. An exact 0 counts as the
    // negative side, so exactly opposite vectors can give -pi.
    const float side = C3DVector::Dot(C3DVector::Cross(unitU, ValueOf(axis)), unitV) > 0.0f ? 1.0f : -1.0f;
    return std::acos(c) * side;
}

// The order of the arguments matters: swapping a and b reverses the result.
Vector3D CScriptFunction::CrossProduct(Vector3D* a, Vector3D* b) { return {C3DVector::Cross(ValueOf(a), ValueOf(b))}; }

Vector3D CScriptFunction::Transform(Quaternion3D* rotation, Vector3D* vector)
{
    return {ValueOf(rotation).Rotate(ValueOf(vector))};
}

void CScriptFunction::MoveCharacter(const char*, const char*) {}
