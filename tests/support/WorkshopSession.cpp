/*
 * Plays a fixed series of combinations on a manager and writes a manager's state out as text.
 * PlayWorkshopSession brings its combinations to different stages (confirmed, still open, taken
 * apart, deleted), and DescribeCombiManager lists what the manager then answers. Entries draw
 * their numbers from the manager's counter, so adding or moving a step changes the ids that
 * follow.
 */
#include "tests/support/WorkshopSession.h"

InventoryEntry MakeWorkshopEntry(CCombiManager& manager, const std::string& name, uint32_t now)
{
    return InventoryEntry{name, manager.NewId(), int32_t(now)};
}

SWorkshopSession PlayWorkshopSession(CCombiManager& manager, uint32_t now)
{
    SWorkshopSession session;
    // StartCombination needs two slot variables; the session never reads them.
    int32_t slotA = -1;
    int32_t slotB = -1;

    // The knot is known: the string makes a knife.
    manager.EnableRecipe("Combi021", false);
    // The second half of StartCombination's result is the combination's id, which the later calls
    // take.
    session.knife = manager
                        .StartCombination(MakeWorkshopEntry(manager, "MancheDeCouteau", now),
                                          MakeWorkshopEntry(manager, "LameDeCouteau", now), slotA, slotB)
                        .second;
    manager.AddObjectToCombination(session.knife, MakeWorkshopEntry(manager, "Cordelette", now));
    manager.ConfirmCombination(session.knife);

    session.watch = manager
                        .StartCombination(MakeWorkshopEntry(manager, "Engrenages", now),
                                          MakeWorkshopEntry(manager, "BoitierDeMontre", now), slotA, slotB)
                        .second;
    manager.ConfirmCombination(session.watch);
    // The made object carries the combination's id as its instance number. DescribeCombiManager
    // looks up source elements by the same link.
    session.madeWatch = InventoryEntry{"MontreHorsDUsage", session.watch, int32_t(now)};

    session.ropes = manager
                        .StartCombination(MakeWorkshopEntry(manager, "GrosseCorde", now),
                                          MakeWorkshopEntry(manager, "Corde", now), slotA, slotB)
                        .second;
    session.takenApart = manager.StartDecombination(session.madeWatch).second;
    // Instance -1 sets this watch apart from madeWatch: it names no combination that made it.
    session.pickedUp = manager.StartDecombination(InventoryEntry{"MontreMarine", -1, int32_t(now)}).second;
    // Deleted only after madeWatch, which refers to this id, has been taken apart.
    manager.DeleteCombination(session.watch);
    return session;
}

namespace {

std::string Describe(const CombiElement& element, uint32_t now)
{
    std::string text = element.Name() + " #" + std::to_string(element.entry.instance) + " state " +
                       std::to_string(element.state) + (element.tool ? " tool" : "") +
                       (element.hidden ? " hidden" : "");
    // Prints an age relative to now instead of the stamp itself; -1 counts as no time.
    if (element.entry.time != -1)
        text += " age " + std::to_string(AgeMilliseconds(element.entry.time, now));
    return text;
}

}  // namespace

std::vector<std::string> DescribeCombiManager(CCombiManager& manager, uint32_t now)
{
    std::vector<std::string> lines;
    for (int32_t id = manager.GetFirstCombinationId(); id != -1; id = manager.GetNextCombinationId(id)) {
        lines.push_back("open " + std::to_string(id) + " follows '" + manager.GetRecipeId(id) + "'" +
                        (manager.IsCombinationComplete(id) ? " complete" : ""));
        // GetNextElement takes only the id, so the manager itself keeps the cursor. Describing a
        // manager therefore moves its cursors, and the walk must start with GetFirstElement.
        for (ElementRecord record = manager.GetFirstElement(id); record.kind != ElementKind::kEnd;
             record = manager.GetNextElement(id))
            lines.push_back("  " + std::to_string(int(record.kind)) + " " + Describe(record.element, now));
    }
    for (const auto& [id, recipe] : manager.GetRecipes()) {
        std::string line = "recipe " + id + (recipe.enabled ? " on" : " off") + (recipe.decombinationOnly ? " apart" : "");
        for (const CombiElement& element : recipe.ingredients)
            line += " | " + Describe(element, now);
        line += " =";
        for (const CombiElement& element : recipe.results)
            line += " | " + Describe(element, now);
        lines.push_back(line);
    }
    for (const auto& [name, flag] : manager.GetDecomposableSet())
        lines.push_back("decomposable " + name);
    // Tries each number below the counter as a made object's instance; a number without source
    // elements adds no line.
    for (int32_t id = 0; id < manager.PeekNextId(); ++id) {
        const InventoryEntry made{"", id, -1};
        for (ElementRecord record = manager.GetFirstSourceElement(made); record.kind != ElementKind::kEnd;
             record = manager.GetNextSourceElement(made))
            lines.push_back("done " + std::to_string(id) + " " + std::to_string(int(record.kind)) + " " +
                            Describe(record.element, now));
    }
    // Managers with equal contents but different counters would number their next entries
    // differently, so the counter is listed too.
    lines.push_back("next id " + std::to_string(manager.PeekNextId()));
    return lines;
}
