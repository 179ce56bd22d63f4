/*
 * Exercises CCombiManager through its public calls: the built-in classes and recipes, opening and
 * extending combinations, taking objects apart, walking elements and logging unknown names.
 * Starting copies a recipe's formula into an open combination with an id, adding objects fills its
 * slots, and confirming leaves a done record from which the made object can later come apart into
 * its own parts. The tests build their own managers, so ids count from 0 and catalogue changes do
 * not carry over from one to the next. Small helpers reduce element lists to names, states or tool
 * flags for comparison.
 */
#include "framework/Log.h"
#include "game/CombiManager.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The default -1 stands for no instance and no time. Pass real values where a test must see that
// the very entry, and not just its name, was carried along.
InventoryEntry Entry(const std::string& name, int32_t instance = -1, int32_t time = -1)
{
    return InventoryEntry{name, instance, time};
}

// Keeps slot order, so an expected list also fixes which slot a name stands in.
std::vector<std::string> Names(const std::vector<CombiElement>& list)
{
    std::vector<std::string> names;
    for (const CombiElement& element : list)
        names.push_back(element.Name());
    return names;
}

// Gives the raw numbers: 0 for a slot not yet found out, 1 for a known one, 2 for one that counts
// as filled, and 3 for a result that is being taken apart.
std::vector<int32_t> States(const std::vector<CombiElement>& list)
{
    std::vector<int32_t> states;
    for (const CombiElement& element : list)
        states.push_back(element.state);
    return states;
}

// Lets a test tell which recipe's slots a combination holds when the same objects fit more than
// one recipe.
std::vector<bool> Tools(const std::vector<CombiElement>& list)
{
    std::vector<bool> tools;
    for (const CombiElement& element : list)
        tools.push_back(element.tool);
    return tools;
}

// Starts a combination of a dropped on b; -1 when none starts.
int32_t Start(CCombiManager& manager, const std::string& a, const std::string& b)
{
    // StartCombination needs somewhere to write the two slot numbers; they are dropped here, so
    // tests that check slots call it themselves.
    int32_t slotA = 0;
    int32_t slotB = 0;
    return manager.StartCombination(Entry(a), Entry(b), slotA, slotB).second;
}

TEST(CombiCatalogueTest, ClassTableAsBuilt)
{
    const CCombiManager manager;
    // Class name and member count. Together with the comparison of the table sizes this pins the
    // exact set of names: if the sizes agree and each listed name is found, there is no room for
    // an extra class.
    const std::pair<const char*, size_t> kClasses[] = {
        {"@Aiguilles", 2}, {"@Bananes", 2}, {"@BouteillesDeRhum", 2}, {"@Boutefeux", 3}, {"@Casques", 6},
        {"@ChassisPleins", 3}, {"@Cordes", 6}, {"@CordesSaufCordeLongue", 5}, {"@CordesSaufCordelette", 5},
        {"@CordesSaufLaGrosse", 5}, {"@CornesDeBelier", 2}, {"@Couteaux", 2}, {"@Creusets", 5},
        {"@NecessairesDeVoilier", 2}, {"@ObjetsDemontables", 26}, {"@ObjetsEnFer", 25}, {"@ObjetsFerres", 4},
        {"@ObjetsMetalliquesNonFerreux", 11}, {"@ObjetsTranchants", 7}, {"@ObjetsTranchantsSaufCouteau", 4},
        {"@ObjetsVidables", 5}, {"@PiecesPuzzleBalance", 5}, {"@Pistolets", 2}, {"@RecipientsVides", 4},
        {"@Resines", 2}, {"@TresorRefondu", 2},
    };
    ASSERT_EQ(manager.GetClasses().size(), std::size(kClasses));
    for (const auto& [name, count] : kClasses) {
        // Stops the test on an absent name, because at() below would throw instead of giving a
        // readable failure.
        ASSERT_TRUE(manager.GetClasses().count(name)) << name;
        EXPECT_EQ(manager.GetClasses().at(name).size(), count) << name;
    }
    // A count alone would not notice one member swapped for another, so this class is spelled out
    // in full.
    EXPECT_EQ(manager.GetClasses().at("@ObjetsTranchantsSaufCouteau"),
              (std::set<std::string>{"Crochet", "FerACalfater", "FerDePioche", "LameDeCouteau"}));
    EXPECT_TRUE(manager.IsObjectOfClass("@ObjetsEnFer", "Crochet"));
    EXPECT_TRUE(manager.IsObjectOfClass("@ObjetsEnFer", "CasquePleinDeSel"));
    EXPECT_TRUE(manager.IsObjectOfClass("@ObjetsEnFer", "PistoletCharge"));
    EXPECT_TRUE(manager.IsObjectOfClass("@RecipientsVides", "Casque"));
    EXPECT_FALSE(manager.IsObjectOfClass("@CordesSaufLaGrosse", "GrosseCorde"));
    EXPECT_FALSE(manager.IsObjectOfClass("@cordes", "Corde")) << "class names are case-sensitive";
    EXPECT_FALSE(manager.IsObjectOfClass("@Cordes", "corde")) << "object names are case-sensitive";
    EXPECT_FALSE(manager.IsObjectOfClass("Corde", "Corde")) << "a name that is no class";
}

TEST(CombiCatalogueTest, DecomposableSetAndRecipeTable)
{
    const CCombiManager manager;
    // Collected into a sorted set so that the comparison does not depend on the order in which the
    // manager hands out the names.
    std::set<std::string> decomposable;
    for (const auto& [name, flag] : manager.GetDecomposableSet()) {
        decomposable.insert(name);
        EXPECT_EQ(flag, 1);
    }
    EXPECT_EQ(decomposable,
              (std::set<std::string>{"MontreHorsDUsage", "MontreMarine", "Sextant", "CordesNouees",
                                     "PaquetDeToileCiree", "Poulie", "CoffreDeChirurgien", "BouteilleDeRhum",
                                     "TrolleyRepare", "CouteauRouille", "Couteau"}));
    EXPECT_FALSE(manager.IsDecomposable("BananeEnMorceaux"));

    // Must stop the test on a wrong size, since ids is indexed up to 12 further down.
    ASSERT_EQ(manager.GetRecipes().size(), 30u);
    std::vector<std::string> ids;
    for (const auto& [id, recipe] : manager.GetRecipes()) {
        ids.push_back(id);
        EXPECT_EQ(recipe.results.size(), 1u) << id;
        EXPECT_TRUE(recipe.enabled) << id;
    }
    // Recipes are walked in the sorted order of their ids, which is also the order in which they
    // are tried. The suffixed ids 015a and 015b therefore come before 016, and renaming a recipe
    // can change which one wins.
    EXPECT_EQ(ids[10], "Combi015a");
    EXPECT_EQ(ids[11], "Combi015b");
    EXPECT_EQ(ids[12], "Combi016");
    for (const char* id : {"Combi002", "Combi010", "Combi013", "Combi020"})
        EXPECT_TRUE(manager.GetRecipe(id)->decombinationOnly) << id;
    // The rusty blade is a hidden ingredient while the handle is not. The flag sits on the single
    // slot and not on the recipe, and a decombination takes it over.
    const CombiFormula& rusty = *manager.GetRecipe("Combi020");
    EXPECT_EQ(Names(rusty.ingredients), (std::vector<std::string>{"MancheDeCouteau", "LameRouillee"}));
    EXPECT_TRUE(rusty.ingredients[1].hidden);
    EXPECT_FALSE(rusty.ingredients[0].hidden);
    EXPECT_EQ(Names(manager.GetRecipe("Combi019")->ingredients),
              (std::vector<std::string>{"BananeEnMorceaux", "BouteilleDeRhumDebouchee", "Casque"}));
    // Only the bottle in the middle is a tool. The flag is kept beside the name, so Names() shows
    // the plain name without any mark.
    EXPECT_EQ(Tools(manager.GetRecipe("Combi019")->ingredients), (std::vector<bool>{false, true, false}));
}

// Filling one class from another copies the members held at that moment. A name added to
// "@Couteaux" afterwards does not reach "@ObjetsTranchants", so the order in which classes are
// built matters.
TEST(CombiCatalogueTest, CopyingAClassTakesASnapshot)
{
    CCombiManager manager;
    EXPECT_TRUE(manager.AddObjectToClass("@Couteaux", "CouteauNeuf"));
    EXPECT_TRUE(manager.IsObjectOfClass("@Couteaux", "CouteauNeuf"));
    EXPECT_FALSE(manager.IsObjectOfClass("@ObjetsTranchants", "CouteauNeuf"));

    // Unknown classes are refused on either side of a copy, and none is created on the way.
    EXPECT_FALSE(manager.AddObjectToClass("@Inconnus", "Corde"));
    EXPECT_FALSE(manager.AddClassToClass("@Cordes", "@Inconnus"));
    EXPECT_FALSE(manager.AddClassToClass("@Inconnus", "@Cordes"));
    EXPECT_FALSE(manager.RemoveObjectFromClass("@Inconnus", "Corde"));
    // The answer tells whether the class exists, not whether the object was in it: removing a name
    // that is no member still gives true.
    EXPECT_TRUE(manager.RemoveObjectFromClass("@Cordes", "PasUneCorde"));
    EXPECT_TRUE(manager.AddClass("@Cordes"));
    EXPECT_TRUE(manager.GetClasses().at("@Cordes").empty()) << "a class made again is emptied";
}

// Each row: the tokens t1..t6 (null for absent), then the ingredient names
// with their tool and hidden flags, and the result names.
TEST(CombiCatalogueTest, AddRecipeByThePlaceOfTheSeparator)
{
    // One call of AddRecipe and the formula it must build. The ingredient vectors run in parallel,
    // one entry for each slot.
    struct Row {
        const char* t[6];
        std::vector<std::string> ingredients;
        std::vector<bool> tools;
        std::vector<bool> hidden;
        std::vector<std::string> results;
    };
    // An "=" at t4 or t5 moves the split there. "A B C = D E" has it at t4, giving three
    // ingredients and two results; "A B C D =" has it at t5 and leaves the results empty. Round
    // brackets mark a tool and braces a hidden ingredient, and both are stripped from ingredient
    // names. A result keeps its round brackets as part of the name, so "(C)" stays "(C)".
    const Row kRows[] = {
        {{"A", "B", "=", "C", nullptr, nullptr}, {"A", "B"}, {false, false}, {false, false}, {"C"}},
        {{"A", "B", "=", "C", "D", "E"}, {"A", "B"}, {false, false}, {false, false}, {"C", "D", "E"}},
        {{"A", "B", "C", "=", "D", "E"}, {"A", "B", "C"}, {false, false, false}, {false, false, false}, {"D", "E"}},
        {{"A", "B", "C", "D", "=", "E"}, {"A", "B", "C", "D"}, {false, false, false, false},
         {false, false, false, false}, {"E"}},
        {{"A", "B", "C", "D", "=", nullptr}, {"A", "B", "C", "D"}, {false, false, false, false},
         {false, false, false, false}, {}},
        {{"A", "B", "=", nullptr, nullptr, nullptr}, {"A", "B"}, {false, false}, {false, false}, {}},
        // t3 is the separator whatever it holds
        {{"A", "B", "+", "C", nullptr, nullptr}, {"A", "B"}, {false, false}, {false, false}, {"C"}},
        {{"(A)", "{B}", "=", "(C)", nullptr, nullptr}, {"A", "B"}, {true, false}, {false, true}, {"(C)"}},
        {{"()", "{@X}", "=", "NULL", nullptr, nullptr}, {"", "@X"}, {true, false}, {false, true}, {"NULL"}},
    };
    for (const Row& row : kRows) {
        // A new manager for each row, so that the recipe "R" of the row before cannot lend its
        // slots to this one.
        CCombiManager manager;
        const auto& t = row.t;
        EXPECT_TRUE(manager.AddRecipe("R", true, t[0], t[1], t[2], t[3], t[4], t[5]));
        const CombiFormula& recipe = *manager.GetRecipe("R");
        // The first two tokens are present in each row. The others may be null, and joining a null
        // char pointer to a string is undefined, hence the dashes.
        const std::string label = std::string(t[0]) + " " + t[1] + " " + (t[2] ? t[2] : "-") + " " +
                                  (t[3] ? t[3] : "-") + " " + (t[4] ? t[4] : "-") + " " + (t[5] ? t[5] : "-");
        EXPECT_EQ(Names(recipe.ingredients), row.ingredients) << label;
        EXPECT_EQ(Tools(recipe.ingredients), row.tools) << label;
        std::vector<bool> hidden;
        for (const CombiElement& element : recipe.ingredients)
            hidden.push_back(element.hidden);
        EXPECT_EQ(hidden, row.hidden) << label;
        EXPECT_EQ(Names(recipe.results), row.results) << label;
        EXPECT_TRUE(recipe.decombinationOnly) << label;
        // Results come out as plain elements: no tool or hidden flag, and no instance or time,
        // since nothing has been made yet.
        for (const CombiElement& element : recipe.results)
            EXPECT_TRUE(!element.tool && !element.hidden && element.entry.instance == -1 && element.entry.time == -1)
                << label;
    }
}

TEST(CombiCatalogueTest, ResultsInBracketsJoinTheDecomposableSetAndALaterDefinitionReplaces)
{
    CCombiManager manager;
    // Adding to a recipe that does not exist fails and does not create it, which the final count
    // of 30 confirms as well.
    EXPECT_FALSE(manager.AddIngredient("Inconnu", "A"));
    EXPECT_FALSE(manager.AddResult("Inconnu", "A"));
    // Combi005 is already in the catalogue. Defining it again drops the old ingredients and
    // results instead of appending to them, so the table keeps its 30 recipes. The square brackets
    // are stripped from the result and enter "Nouveau" among the decomposable names.
    manager.AddRecipe("Combi005", false, "Corde", "Corde", "=", "[Nouveau]");
    EXPECT_TRUE(manager.IsDecomposable("Nouveau"));
    EXPECT_EQ(Names(manager.GetRecipe("Combi005")->ingredients), (std::vector<std::string>{"Corde", "Corde"}));
    EXPECT_EQ(Names(manager.GetRecipe("Combi005")->results), (std::vector<std::string>{"Nouveau"}));
    EXPECT_EQ(manager.GetRecipes().size(), 30u);
}

// Sends the engine log to a file in a temporary folder, so that tests can read back what the
// manager reported. Logging is switched on only for the length of one test.
class CombiLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("engine.log").c_str(), true, false);
    }
    // The log and its switch are reached through free functions and outlive the fixture, so they
    // are put back here. This runs before m_folder is destroyed, while the folder still exists.
    void TearDown() override
    {
        CreateLog("", false, false);
        SetLoggingEnabled(false);
    }
    // Reads the file anew at each call and gives what has gathered so far, not just what came
    // since the last call. Lines without "CCombiManager" are dropped so that other log output
    // cannot disturb the comparison.
    std::vector<std::string> ManagerLines() const
    {
        std::istringstream text(m_folder.Read("engine.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            if (line.find("CCombiManager") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own folder and
    // starts with its own log file.
    CTemporaryFolder m_folder;
};

TEST_F(CombiLogTest, CheckUnknownObjectsNamesWhatNoItemDraws)
{
    CCombiManager manager;
    // The callback answers whether a name is an item. Accepting all of them leaves only faults in
    // the catalogue itself to be logged, such as an undefined class.
    manager.CheckUnknownObjects([](const std::string&) { return true; });
    EXPECT_TRUE(ManagerLines().empty()) << "a catalogue whose names are all items logs nothing";

    // Reports are not merged by name: one rejected name gives a line for each place that uses it.
    // The log was still empty before this call, so the five lines all come from here.
    manager.CheckUnknownObjects([](const std::string& name) { return name != "Banane"; });
    const std::string unknown = "CCombiManager \\ CheckUnknownObjects: Unknown object 'Banane'.";
    // Once as a member of "@Bananes", then in 015a, 015b, 016 and 017a.
    EXPECT_EQ(ManagerLines(), std::vector<std::string>(5, unknown));
}

TEST_F(CombiLogTest, CheckUnknownObjectsNamesClassesAndSkipsNull)
{
    CCombiManager manager;
    // Covers three cases in one recipe: an ingredient naming a class that does not exist, the
    // placeholder "NULL", and a result naming a class. The last is reported although "@Bananes"
    // exists, because a result has to be one definite object.
    manager.AddRecipe("Combi999", false, "@Inconnus", "NULL", "=", "@Bananes");
    manager.CheckUnknownObjects([](const std::string&) { return true; });
    EXPECT_EQ(ManagerLines(), (std::vector<std::string>{
                                  "CCombiManager \\ CheckUnknownObjects: Unknown class '@Inconnus'.",
                                  "CCombiManager \\ CheckUnknownObjects: a combi result is a class ('@Bananes').",
                              }));

    CreateLog(m_folder.File("engine.log").c_str(), true, false);
    // Rejecting each name floods the log, yet "NULL" must not be among the names. The check for a
    // non-empty log afterwards keeps the loop from passing merely because nothing was written.
    manager.CheckUnknownObjects([](const std::string&) { return false; });
    for (const std::string& line : ManagerLines())
        EXPECT_EQ(line.find("'NULL'"), std::string::npos) << line;
    EXPECT_FALSE(ManagerLines().empty());
}

// ---- Starting combinations -------------------------------------------------

TEST(CombiStartTest, FirstSwitchedOnRecipeInIdOrderWins)
{
    // slotA and slotB are the ingredient slots taken by a and b, in the recipe's order and not in
    // the order of dropping. Both are -1 when nothing starts.
    struct Row {
        const char* a;
        const char* b;
        const char* recipe;  // null: nothing starts
        int32_t slotA, slotB;
    };
    // Dropping either object on the other finds the same recipe with the slots swapped: "Banane"
    // on "Couteau" gives 0 and 1, the reverse gives 1 and 0. Two equal names need two separate
    // slots, as "Corde" on "Corde" shows. "Casque" on "BananeEnMorceaux" gives 2 and 0, because
    // the tool slot between them stays open.
    const Row kRows[] = {
        {"Banane", "Couteau", "Combi015a", 0, 1},
        {"Couteau", "Banane", "Combi015a", 1, 0},
        {"Banane", "CouteauResine", "Combi015a", 0, 1},
        {"Banane", "Crochet", "Combi015b", 0, 1},
        {"Banane", "CouteauRouille", "Combi016", 0, 1},
        {"BananeEnMorceaux", "BouteilleDeRhum", "Combi017b", 0, 1},
        {"GrosseCorde", "Corde", "Combi004", 0, 1},
        {"Corde", "GrosseCorde", "Combi004", 1, 0},
        {"Corde", "Cordelette", "Combi006", 0, 1},
        {"Corde", "Corde", "Combi006", 0, 1},
        {"Engrenages", "BoitierDeMontre", "Combi001", 0, 1},  // Combi002 only takes apart
        {"Casque", "BananeEnMorceaux", "Combi019", 2, 0},
        {"Tenailles", "Scie", nullptr, -1, -1},               // Combi013 only takes apart
        {"Banane", "Casque", nullptr, -1, -1},
        {"banane", "Couteau", nullptr, -1, -1},
    };
    for (const Row& row : kRows) {
        CCombiManager manager;
        // A start value that no row expects, so a call that leaves the slots unwritten is caught,
        // on failure too.
        int32_t slotA = 7;
        int32_t slotB = 7;
        // The two entries differ in instance and time, so mixing them up or keeping only the names
        // would show.
        const auto [found, id] =
            manager.StartCombination(Entry(row.a, 40, 1000), Entry(row.b, 41, 2000), slotA, slotB);
        const std::string label = std::string(row.a) + " on " + row.b;
        EXPECT_EQ(slotA, row.slotA) << label;
        EXPECT_EQ(slotB, row.slotB) << label;
        if (!row.recipe) {
            EXPECT_FALSE(found) << label;
            EXPECT_EQ(id, -1) << label;
            // A refused attempt must leave no trace: it uses up no id and opens no combination.
            EXPECT_EQ(manager.PeekNextId(), 0) << label << ": the counter does not move";
            EXPECT_EQ(manager.GetFirstCombinationId(), -1) << label;
            continue;
        }
        EXPECT_TRUE(found) << label;
        EXPECT_EQ(id, 0) << label;
        EXPECT_EQ(manager.GetRecipeId(id), row.recipe) << label;
        const Combination& combination = *manager.GetCombination(id);
        // The entry goes into the combination's own copy of the slot whole, with its instance and
        // time, even where the recipe names a class.
        EXPECT_EQ(combination.formula.ingredients[size_t(row.slotA)].entry, Entry(row.a, 40, 1000)) << label;
        EXPECT_EQ(combination.formula.ingredients[size_t(row.slotB)].entry, Entry(row.b, 41, 2000)) << label;
        EXPECT_EQ(combination.formula.results, manager.GetRecipe(row.recipe)->results) << label;
        // Starting also writes to the catalogue: the two slots of the shared recipe become known,
        // while the objects themselves stay in the combination.
        const auto& recipeSlots = manager.GetRecipe(row.recipe)->ingredients;
        EXPECT_EQ(recipeSlots[size_t(row.slotA)].state, CombiElement::kKnown) << label;
        EXPECT_EQ(recipeSlots[size_t(row.slotB)].state, CombiElement::kKnown) << label;
    }
}

TEST(CombiStartTest, SwitchingARecipeOffLetsTheNextOneFollow)
{
    CCombiManager manager;
    // Opens a combination of its own and so takes id 0, which is why the second start below gets
    // 1.
    EXPECT_EQ(manager.GetRecipeId(Start(manager, "GrosseCorde", "Corde")), "Combi004");
    EXPECT_TRUE(manager.EnableRecipe("Combi004", false));
    EXPECT_FALSE(manager.EnableRecipe("Combi999", false));
    const int32_t id = Start(manager, "GrosseCorde", "Corde");
    EXPECT_EQ(id, 1);
    EXPECT_EQ(manager.GetRecipeId(id), "Combi005");
    // Combi005 has just the two rope slots, so starting it already fills them all.
    EXPECT_TRUE(manager.IsCombinationComplete(id));
    EXPECT_EQ(Names(manager.GetCombination(id)->formula.results), (std::vector<std::string>{"CordesNouees"}));
}

// The search ends at the first recipe that fits. Combi005 would take the same two ropes, but its
// slots stay at 0, so the player is not credited with a recipe that was not followed.
TEST(CombiStartTest, OnlyTheFirstFittingRecipeLearnsItsSlots)
{
    CCombiManager manager;
    Start(manager, "GrosseCorde", "Corde");  // fits Combi004 and Combi005
    EXPECT_EQ(States(manager.GetRecipe("Combi004")->ingredients), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(States(manager.GetRecipe("Combi005")->ingredients), (std::vector<int32_t>{0, 0}));
}

// ---- Adding to a combination -----------------------------------------------

TEST(CombiAddTest, StringJoiningHandleAndBladeTakesTheLastLayoutAndTheFirstResults)
{
    CCombiManager manager;
    // Handle and blade fill two of three slots, so the combination is open but incomplete until a
    // third object arrives.
    const int32_t id = Start(manager, "MancheDeCouteau", "LameDeCouteau");
    EXPECT_EQ(manager.GetRecipeId(id), "Combi021");
    EXPECT_FALSE(manager.IsCombinationComplete(id));
    EXPECT_TRUE(manager.HasPlacedObject(id));

    // The answer is the slot taken, here the third one. The string fits both Combi021 and
    // Combi022: the slots come from the later recipe, while the id and results stay with the
    // earlier one, whose result is "NULL".
    EXPECT_EQ(manager.AddObjectToCombination(id, Entry("Cordelette", 9, 500)), 2);
    const Combination& combination = *manager.GetCombination(id);
    EXPECT_EQ(Tools(combination.formula.ingredients), (std::vector<bool>{false, false, false}))
        << "the slots of Combi022";
    EXPECT_EQ(manager.GetRecipeId(id), "Combi021");
    EXPECT_EQ(Names(combination.formula.results), (std::vector<std::string>{"NULL"}));
    EXPECT_EQ(combination.formula.ingredients[2].entry, Entry("Cordelette", 9, 500));
    EXPECT_TRUE(manager.IsCombinationComplete(id));
}

TEST(CombiAddTest, WithTheKnotKnownTheStringMakesAKnife)
{
    CCombiManager manager;
    // With Combi021 off, Combi022 is the first fit at the start and again when the string is
    // added, so slots and results now come from the same recipe and give a real knife.
    manager.EnableRecipe("Combi021", false);
    const int32_t id = Start(manager, "MancheDeCouteau", "LameDeCouteau");
    EXPECT_EQ(manager.GetRecipeId(id), "Combi022");
    EXPECT_EQ(manager.AddObjectToCombination(id, Entry("Cordelette")), 2);
    EXPECT_EQ(manager.GetRecipeId(id), "Combi022");
    EXPECT_EQ(Names(manager.GetCombination(id)->formula.results), (std::vector<std::string>{"Couteau"}));
}

TEST(CombiAddTest, HotResinFollowsCombi024)
{
    CCombiManager manager;
    // Starts out as Combi021, just like the string case. The recipe is chosen again when an object
    // is added, and only Combi024 takes hot resin as well, so the id moves on.
    const int32_t id = Start(manager, "MancheDeCouteau", "LameDeCouteau");
    EXPECT_EQ(manager.AddObjectToCombination(id, Entry("ResineChaude")), 2);
    EXPECT_EQ(manager.GetRecipeId(id), "Combi024");
    const Combination& combination = *manager.GetCombination(id);
    EXPECT_EQ(Tools(combination.formula.ingredients), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(States(combination.formula.ingredients), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(Names(combination.formula.results), (std::vector<std::string>{"CouteauResine"}));
    // Adding teaches the catalogue too, not only starting.
    EXPECT_EQ(manager.GetRecipe("Combi024")->ingredients[2].state, CombiElement::kKnown);
}

TEST(CombiAddTest, AnObjectThatFitsNowhereChangesNothing)
{
    CCombiManager manager;
    const int32_t id = Start(manager, "MancheDeCouteau", "LameDeCouteau");
    // Must be a copy. GetCombination points at the manager's own record, and comparing that with
    // itself after the call would prove nothing.
    const Combination before = *manager.GetCombination(id);
    EXPECT_EQ(manager.AddObjectToCombination(id, Entry("Banane")), -1);
    EXPECT_EQ(manager.GetCombination(id)->formula, before.formula);
    EXPECT_EQ(manager.GetRecipeId(id), before.recipeId);
    EXPECT_EQ(manager.AddObjectToCombination(id + 1, Entry("Cordelette")), -1) << "unknown id";
}

TEST(CombiAddTest, NoPlacedObjectIsLostWhenTheNewOneTakesAClassSlotFirst)
{
    CCombiManager manager;
    // "A0" sorts before the built-in ids and is tried first. "Corde" fits both the class slot and
    // its own slot, while "Cordelette" can only sit in the class slot. The new rope must therefore
    // go to slot 2 and must not push the placed one out.
    manager.AddRecipe("A0", false, "Hamecon", "@Cordes", "Corde", "=", "Ligne");
    const int32_t id = Start(manager, "Hamecon", "Cordelette");
    ASSERT_EQ(manager.GetRecipeId(id), "A0");
    EXPECT_EQ(manager.AddObjectToCombination(id, Entry("Corde", 3, 0)), 2);
    const Combination& combination = *manager.GetCombination(id);
    EXPECT_EQ(Names(combination.formula.ingredients), (std::vector<std::string>{"Hamecon", "Cordelette", "Corde"}));
    EXPECT_TRUE(manager.IsCombinationComplete(id));
}

// ---- Taking apart, confirming, removing -------------------------------------

TEST(CombiDecombinationTest, APickedUpMarineWatchFollowsTheDecombinationRecipe)
{
    CCombiManager manager;
    // Instance -1 means the watch was not made by a combination here, so there is no done record
    // to follow and the recipe has to supply the parts.
    const auto [found, id] = manager.StartDecombination(Entry("MontreMarine", -1, 100));
    ASSERT_TRUE(found);
    EXPECT_EQ(manager.GetRecipeId(id), "Combi002");
    const Combination& combination = *manager.GetCombination(id);
    EXPECT_EQ(Names(combination.formula.ingredients), (std::vector<std::string>{"Engrenages", "BoitierDeMontre"}));
    EXPECT_EQ(States(combination.formula.ingredients), (std::vector<int32_t>{2, 2}));
    // The result is in state 3 as long as it is the object being taken apart. MarkResultsPlaced
    // ends that, after which AreAllResultsSources is false.
    EXPECT_EQ(States(combination.formula.results), (std::vector<int32_t>{3}));
    EXPECT_TRUE(manager.AreAllResultsSources(id));
    manager.MarkResultsPlaced(id);
    EXPECT_FALSE(manager.AreAllResultsSources(id));

    const auto rusty = manager.StartDecombination(Entry("CouteauRouille"));
    EXPECT_TRUE(manager.GetCombination(rusty.second)->formula.ingredients[1].hidden);
    // A name that no recipe takes apart is refused without using an id. Only the two
    // decombinations before it counted, so the next id is 2.
    EXPECT_EQ(manager.StartDecombination(Entry("Caillou")), (std::pair<bool, int32_t>{false, -1}));
    EXPECT_EQ(manager.PeekNextId(), 2);
}

TEST(CombiDecombinationTest, AWatchMadeHereComesApartIntoItsVeryParts)
{
    CCombiManager manager;
    // Objects and combinations draw on one counter. The gears get 0, the case 1 and the
    // combination 2, so an instance number cannot be confused with that of another object.
    const InventoryEntry gears{"Engrenages", manager.NewId(), 1234};
    const InventoryEntry watchCase{"BoitierDeMontre", manager.NewId(), 5678};
    int32_t slotA = 0;
    int32_t slotB = 0;
    const int32_t id = manager.StartCombination(gears, watchCase, slotA, slotB).second;
    ASSERT_EQ(manager.GetRecipeId(id), "Combi001");
    ASSERT_TRUE(manager.IsCombinationComplete(id));
    manager.ConfirmCombination(id);
    EXPECT_EQ(manager.GetRecipe("Combi001")->results[0].state, CombiElement::kKnown);
    const Combination& made = *manager.GetCombination(id);
    EXPECT_EQ(made.formula.results[0].state, CombiElement::kPlaced);
    // The made object carries the id of its combination as instance. This is the link by which the
    // done record is found again later.
    EXPECT_EQ(made.formula.results[0].entry.instance, id);
    ASSERT_NE(manager.GetDoneCombination(id), nullptr);
    // Gives -1 because no open combination is left. The done record is kept apart from the open
    // ones and survives, as the steps below depend on it.
    EXPECT_EQ(manager.DeleteCombination(id), -1);

    const InventoryEntry watch{"MontreHorsDUsage", id, 9000};
    const int32_t apart = manager.StartDecombination(watch).second;
    // The done record decides, so the recipe is the one that made the watch and the parts return
    // with their own instances and times.
    EXPECT_EQ(manager.GetRecipeId(apart), "Combi001");
    const Combination& parts = *manager.GetCombination(apart);
    EXPECT_EQ(parts.formula.ingredients[0].entry, gears);
    EXPECT_EQ(parts.formula.ingredients[1].entry, watchCase);
    EXPECT_EQ(States(parts.formula.results), (std::vector<int32_t>{3}));
    // Taking the object apart uses up its done record. A second attempt with the same entry falls
    // back on the recipe and yields parts without instance or time.
    EXPECT_EQ(manager.GetDoneCombination(id), nullptr);

    const int32_t again = manager.StartDecombination(watch).second;
    EXPECT_EQ(manager.GetRecipeId(again), "Combi001");
    EXPECT_EQ(manager.GetCombination(again)->formula.ingredients[0].entry, Entry("Engrenages"));
}

TEST(CombiOpenTest, RemovingCloningAndSettingARecipe)
{
    CCombiManager manager;
    const int32_t id = Start(manager, "Banane", "Couteau");
    EXPECT_EQ(manager.RemoveObjectFromCombination(id, "Couteau"), 0);
    const Combination& combination = *manager.GetCombination(id);
    // The emptied slot falls from 2 back to 1, known, and keeps its old entry. Whether a slot is
    // filled must be read from the state and not from the name.
    EXPECT_EQ(States(combination.formula.ingredients), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(combination.formula.ingredients[1].entry.name, "Couteau") << "the entry stays";
    EXPECT_FALSE(manager.IsCombinationComplete(id));
    EXPECT_EQ(manager.RemoveObjectFromCombination(id, "Couteau"), -1);
    // An id without a combination also answers 0, so 0 does not show that an object was taken out.
    EXPECT_EQ(manager.RemoveObjectFromCombination(id + 5, "Banane"), 0);
    EXPECT_EQ(manager.RemoveObjectFromCombination(id, "Banane"), 0);
    EXPECT_FALSE(manager.HasPlacedObject(id));

    // The reference taken before is still used after this call, so open combinations must keep
    // their addresses when another one is added.
    const int32_t copy = manager.CloneCombination(id);
    EXPECT_EQ(manager.GetCombination(copy)->formula, combination.formula);
    // Cloning an unknown id opens an empty combination with a new id. Other tests use this with -1
    // as a quick way to get one.
    const int32_t empty = manager.CloneCombination(99);
    EXPECT_TRUE(manager.GetCombination(empty)->formula.ingredients.empty());
    EXPECT_TRUE(manager.IsCombinationComplete(empty)) << "no ingredient to wait for";
    EXPECT_FALSE(manager.IsCombinationComplete(99));

    EXPECT_TRUE(manager.SetCombinationRecipe(empty, "Combi019"));
    EXPECT_EQ(manager.GetRecipeId(empty), "Combi019");
    // Setting a recipe marks all its slots and results as filled, although no object was handed
    // in.
    EXPECT_EQ(States(manager.GetCombination(empty)->formula.ingredients), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(States(manager.GetCombination(empty)->formula.results), (std::vector<int32_t>{2}));
    EXPECT_FALSE(manager.SetCombinationRecipe(empty, "Combi999"));
    EXPECT_FALSE(manager.SetCombinationRecipe(99, "Combi019"));
    // Neither refused call touched the combination, which still follows the recipe set before.
    EXPECT_EQ(manager.GetRecipeId(empty), "Combi019");
    EXPECT_EQ(manager.GetRecipeId(99), "");

    // Searches the slots whatever their state: the knife was taken out earlier, yet its slot is
    // found and reported as known.
    const auto knife = manager.FindIngredientFor(id, Entry("Couteau"));
    EXPECT_TRUE(knife.first);
    EXPECT_EQ(knife.second.state, CombiElement::kKnown);
    EXPECT_FALSE(manager.FindIngredientFor(id, Entry("Corde")).first);
    EXPECT_FALSE(manager.FindIngredientFor(99, Entry("Banane")).first);
    EXPECT_EQ(manager.FindResultFor(empty, Entry("CasqueRempliDeBananeAuRhum")).second.Name(),
              "CasqueRempliDeBananeAuRhum");
}

TEST(CombiOpenTest, OpenIdsAndDeletion)
{
    CCombiManager manager;
    EXPECT_EQ(manager.GetFirstCombinationId(), -1);
    EXPECT_EQ(manager.GetNextCombinationId(0), -1);
    const int32_t a = manager.CloneCombination(-1);
    // Deleting answers with the id to show next, or -1 when nothing is left. The ids of the
    // following three are 1, 2 and 3, since 0 is not given out again.
    EXPECT_EQ(manager.DeleteCombination(a), -1) << "the only open combination";
    const int32_t b = manager.CloneCombination(-1);
    const int32_t c = manager.CloneCombination(-1);
    const int32_t d = manager.CloneCombination(-1);
    EXPECT_EQ(manager.GetFirstCombinationId(), b);
    EXPECT_EQ(manager.GetNextCombinationId(b), c);
    EXPECT_EQ(manager.GetPreviousCombinationId(c), b);
    EXPECT_EQ(manager.GetPreviousCombinationId(b), -1);
    EXPECT_EQ(manager.GetNextCombinationId(d), -1);
    EXPECT_EQ(manager.GetNextCombinationId(a), -1) << "unknown id";
    EXPECT_TRUE(manager.IsFirstCombination(b));
    EXPECT_TRUE(manager.IsLastCombination(d));
    EXPECT_FALSE(manager.IsLastCombination(c));
    EXPECT_FALSE(manager.IsFirstCombination(a));

    EXPECT_EQ(manager.DeleteCombination(a), -1) << "an unknown id names no combination";
    // The next id follows a deletion in the middle: removing 2 leads to 3. Removing 3, the last,
    // goes round to the first, 1.
    EXPECT_EQ(manager.DeleteCombination(c), d);
    EXPECT_EQ(manager.DeleteCombination(d), b);
    EXPECT_EQ(manager.DeleteCombination(b), -1);
    EXPECT_EQ(manager.GetFirstCombinationId(), -1);
}

// ---- The element cursor ------------------------------------------------------

std::vector<std::string> Walk(CCombiManager& manager, int32_t id)
{
    // Each step is written as kind and name, with 0 for an ingredient, 1 for a result and 2 for
    // the end, as in "0:Casque".
    std::vector<std::string> walk;
    // Sets the cursor to the start; GetNextElement only moves on from wherever it stands.
    ElementRecord record = manager.GetFirstElement(id);
    // The limit lets a cursor that fails to reach the end show up as a wrong list and not as a
    // test that hangs.
    for (int guard = 0; guard < 20; ++guard) {
        walk.push_back(std::to_string(int(record.kind)) + ":" + record.element.Name());
        if (record.kind == ElementKind::kEnd)
            break;
        record = manager.GetNextElement(id);
    }
    return walk;
}

TEST(CombiCursorTest, IngredientsThenResultsThenTheEnd)
{
    CCombiManager manager;
    // Recipes with only one side, to check that the cursor steps over an empty list of ingredients
    // or results.
    manager.NewRecipe("OnlyResult", false);
    manager.AddResult("OnlyResult", "Corde");
    manager.NewRecipe("OnlyIngredient", false);
    manager.AddIngredient("OnlyIngredient", "Corde");

    const int32_t full = Start(manager, "Casque", "BananeEnMorceaux");
    const int32_t onlyResult = manager.CloneCombination(-1);
    manager.SetCombinationRecipe(onlyResult, "OnlyResult");
    const int32_t onlyIngredient = manager.CloneCombination(-1);
    manager.SetCombinationRecipe(onlyIngredient, "OnlyIngredient");
    const int32_t empty = manager.CloneCombination(-1);

    // The bottle was not placed, yet it appears: the walk goes through all slots and not just the
    // filled ones.
    EXPECT_EQ(Walk(manager, full), (std::vector<std::string>{"0:BananeEnMorceaux", "0:BouteilleDeRhumDebouchee",
                                                             "0:Casque", "1:CasqueRempliDeBananeAuRhum", "2:"}));
    EXPECT_EQ(Walk(manager, onlyResult), (std::vector<std::string>{"1:Corde", "2:"}));
    EXPECT_EQ(Walk(manager, onlyIngredient), (std::vector<std::string>{"0:Corde", "2:"}));
    EXPECT_EQ(Walk(manager, empty), (std::vector<std::string>{"2:"}));
    EXPECT_EQ(Walk(manager, 99), (std::vector<std::string>{"2:"}));
    EXPECT_EQ(manager.GetNextElement(full).kind, ElementKind::kEnd) << "the end stays the end";
    const ElementRecord end = manager.GetNextElement(full);
    EXPECT_EQ(end.element, CombiElement{});

    // Rewinds the cursor that the walk left at the end. One further step puts it on the second
    // slot, and GetCursor then reads that element.
    manager.GetFirstElement(full);
    manager.GetNextElement(full);
    EXPECT_EQ(manager.GetCursor(full).second.Name(), "BouteilleDeRhumDebouchee");
    EXPECT_FALSE(manager.GetCursor(empty).first);
}

TEST(CombiCursorTest, FindElementOfObjectByNameOrClass)
{
    CCombiManager manager;
    // Makes the ropes follow Combi005, whose result "CordesNouees" is needed below.
    manager.EnableRecipe("Combi004", false);
    const int32_t id = Start(manager, "GrosseCorde", "Corde");
    EXPECT_EQ(manager.FindElementOfObject(id, "Corde").element.Name(), "Corde");
    // A class name finds the first slot whose object belongs to it, here slot 0. Ingredients are
    // searched before results.
    EXPECT_EQ(manager.FindElementOfObject(id, "@Cordes").element.Name(), "GrosseCorde");
    const ElementRecord made = manager.FindElementOfObject(id, "CordesNouees");
    EXPECT_EQ(made.kind, ElementKind::kResult);
    EXPECT_EQ(manager.FindElementOfObject(id, "Banane").kind, ElementKind::kEnd);
    EXPECT_EQ(manager.FindElementOfObject(99, "Corde").kind, ElementKind::kEnd);
}

TEST(CombiCursorTest, SourceElementsWalkTheDoneRecordOfTheMadeObject)
{
    CCombiManager manager;
    const int32_t id = Start(manager, "Engrenages", "BoitierDeMontre");
    // Source elements come from the done record, which exists only once the combination is
    // confirmed.
    manager.ConfirmCombination(id);
    const InventoryEntry watch{"MontreHorsDUsage", id, 0};
    // The watch's instance leads to the record. This call must come first, as the following ones
    // continue from its position through both parts and the result to the end.
    EXPECT_EQ(manager.GetFirstSourceElement(watch).element.Name(), "Engrenages");
    EXPECT_EQ(manager.GetNextSourceElement(watch).element.Name(), "BoitierDeMontre");
    EXPECT_EQ(manager.GetNextSourceElement(watch).kind, ElementKind::kResult);
    EXPECT_EQ(manager.GetNextSourceElement(watch).kind, ElementKind::kEnd);
    EXPECT_EQ(manager.GetFirstSourceElement(InventoryEntry{"MontreHorsDUsage", -1, 0}).kind, ElementKind::kEnd);
}

}  // namespace

namespace {

// What makes an ingredient a class is its entry in the class table and not a leading "@":
// "Cordelette" fits the slot named "Ficelles".
TEST(CombiStartTest, AClassNamedWithoutTheMarkStillHoldsItsMembers)
{
    CCombiManager manager;
    manager.AddClass("Ficelles");
    manager.AddObjectToClass("Ficelles", "Cordelette");
    manager.AddRecipe("A0", false, "Ficelles", "Hamecon", "=", "Ligne");
    int32_t slotA = 0;
    int32_t slotB = 0;
    const int32_t id = manager.StartCombination({"Cordelette"}, {"Hamecon"}, slotA, slotB).second;
    EXPECT_EQ(manager.GetRecipeId(id), "A0");
}

}  // namespace
