// The game's catalogue: the classes of objects and the recipe table, built
// by the combination manager's constructor.
#include "game/CombiManager.h"

#include <initializer_list>

namespace {

// One step of building a class. The lists own nothing: an initializer_list only points at its
// elements. That works here because the braces in kClasses give the arrays behind them static
// lifetime; a ClassStep filled from temporary lists would be left pointing at dead storage.
struct ClassStep {
    const char* className;
    std::initializer_list<const char*> copies;    // classes whose members are copied first
    std::initializer_list<const char*> members;   // then these names are added
    std::initializer_list<const char*> removed;   // and these taken out
};

// Order matters between rows: a class named in copies must stand above the row that copies it, as
// @Couteaux stands above @ObjetsTranchants, and that one above both @ObjetsEnFer and
// @ObjetsTranchantsSaufCouteau. A name may belong to several classes, as Casque does to @Casques
// and @RecipientsVides. It may also reach one class twice: Crochet comes to @ObjetsEnFer through
// @ObjetsTranchants and again in its own list.
const ClassStep kClasses[] = {
    {"@Bananes", {}, {"Banane", "BananeEnMorceaux"}, {}},
    {"@BouteillesDeRhum", {}, {"BouteilleDeRhum", "BouteilleDeRhumDebouchee"}, {}},
    {"@ObjetsFerres", {},
     {"BlagueATabacFerree", "BlagueATabacPiegeeFerree", "CorneAPoudreFerree", "CorneVideFerree"}, {}},
    {"@Cordes", {}, {"Corde", "GrosseCorde", "Cordelette", "CordesNouees", "CordeCourte", "CordeLongue"}, {}},
    {"@Resines", {}, {"ResineFroide", "ResineChaude"}, {}},
    {"@Couteaux", {}, {"Couteau", "CouteauResine"}, {}},
    {"@ObjetsTranchants", {"@Couteaux"}, {"CouteauRouille", "LameDeCouteau", "FerACalfater", "FerDePioche", "Crochet"},
     {}},
    {"@Casques", {},
     {"Casque", "CasquePleinDEau", "CasquePleinDEauDeMer", "CasquePleinDEauBouillante", "CasquePleinDeSel",
      "CasqueRempliDeBananeAuRhum"},
     {}},
    {"@Pistolets", {}, {"PistoletADixCanons", "PistoletCharge"}, {}},
    {"@ObjetsEnFer", {"@Casques", "@ObjetsTranchants", "@Pistolets"},
     {"Aiguille", "AiguilleAimantee", "Briquet", "BriquetSansMeche", "Crochet", "Hamecon", "Grappin", "Tenailles", "Cle",
      "Scie", "PoignardsJumeaux"},
     {}},
    {"@ObjetsMetalliquesNonFerreux", {},
     {"AxeDePoulie", "Balles", "BoitierDeMontre", "ChariotEndommage", "ChariotRepare", "Engrenages", "MontreMarine",
      "MontreHorsDUsage", "PorteVoix", "Sextant", "Vernier"},
     {}},
    {"@RecipientsVides", {}, {"Casque", "OutrePercee", "CorneAPoudreVide", "PotDeTerreCuite"}, {}},
    {"@ObjetsDemontables", {},
     {"AppareilDePlongee", "BlagueATabacFerree", "BlagueATabacPiegeeFerree", "Boussole", "BouteilleDeRhum",
      "CanneAPeche", "CoffreDeChirurgien", "CordeDePendu", "CordesNouees", "CorneAPoudreFerree", "CorneVideFerree",
      "Couteau", "CouteauRouille", "EtrangeAppareil", "Grappin", "Maquette", "MontreHorsDUsage", "MontreMarine",
      "NecessaireDeVoilier", "NecessaireDeVoilierAimantee", "Palan", "PaquetDeToileCiree", "PaquetDeToileCireeTC",
      "Pioche", "Poulie", "Sextant"},
     {}},
    {"@ObjetsVidables", {},
     {"CasquePleinDEauDeMer", "CasquePleinDeSel", "CasquePleinDEau", "CasquePleinDEauBouillante",
      "CorneAPoudrePleine"},
     {}},
    {"@TresorRefondu", {}, {"Boulet", "DemiSphere"}, {}},
    {"@CornesDeBelier", {}, {"CorneGaucheBelier", "CorneDroiteBelier"}, {}},
    {"@NecessairesDeVoilier", {}, {"NecessaireDeVoilier", "NecessaireDeVoilierAimantee"}, {}},
    {"@PiecesPuzzleBalance", {}, {"Doublon", "Guinee", "LouisDOr", "Piastre", "Pistarren"}, {}},
    {"@ChassisPleins", {}, {"ChassisPlein00", "ChassisPlein0S", "ChassisPleinCS"}, {}},
    {"@Boutefeux", {}, {"BoutefeuSansMeche", "BoutefeuEteint", "BoutefeuAllume"}, {}},
    {"@CordesSaufCordelette", {"@Cordes"}, {}, {"Cordelette"}},
    {"@CordesSaufCordeLongue", {"@Cordes"}, {}, {"CordeLongue"}},
    {"@Creusets", {},
     {"CreusetVide", "CreusetMoitieFroid", "CreusetPleinFroid", "CreusetMoitieChaud", "CreusetPleinChaud"}, {}},
    {"@ObjetsTranchantsSaufCouteau", {"@ObjetsTranchants"}, {}, {"Couteau", "CouteauResine", "CouteauRouille"}},
    {"@CordesSaufLaGrosse", {"@Cordes"}, {}, {"GrosseCorde"}},
    {"@Aiguilles", {}, {"Aiguille", "AiguilleAimantee"}, {}},
};

// The tokens as written in the notation: ingredients, "=", result.
struct RecipeRow {
    // Ids have gaps and letter suffixes, such as Combi006 followed by Combi010, or Combi015a and
    // Combi015b, so a row's position cannot be worked out from its id.
    const char* id;
    // Lets two results share the same ingredients: Engrenages and BoitierDeMontre combine into
    // MontreHorsDUsage by Combi001, while Combi002, with the flag set, serves only to take
    // MontreMarine apart into the same two.
    bool decombinationOnly;
    const char* t1;
    const char* t2;
    const char* t3;
    const char* t4;
    // Stays null in rows with two ingredients, where "=" is t3 and the result t4. With three
    // ingredients "=" moves to t4 and the result to t5.
    const char* t5 = nullptr;
};

// The marks around a name are part of the string and go to AddRecipe untouched. Rows can
// complement each other: for Banane, Combi015a takes @Couteaux, Combi016 takes CouteauRouille, and
// Combi015b takes what @ObjetsTranchantsSaufCouteau keeps, namely LameDeCouteau, FerACalfater,
// FerDePioche and Crochet. A change to one of those classes therefore shifts which row answers. A
// formula whose only result is "NULL" is refused by AddCombiHistoryRecord.
const RecipeRow kRecipes[] = {
    {"Combi001", false, "Engrenages", "BoitierDeMontre", "=", "[MontreHorsDUsage]"},
    {"Combi002", true, "Engrenages", "BoitierDeMontre", "=", "[MontreMarine]"},
    {"Combi003", false, "Vernier", "PetitsMiroirs", "Lentilles", "=", "[Sextant]"},
    {"Combi004", false, "(GrosseCorde)", "(Corde)", "=", "NULL"},
    {"Combi005", false, "GrosseCorde", "Corde", "=", "[CordesNouees]"},
    {"Combi006", false, "(@CordesSaufLaGrosse)", "(@CordesSaufLaGrosse)", "=", "NULL"},
    {"Combi010", true, "Etoupe", "FerACalfater", "Maillet", "=", "[PaquetDeToileCiree]"},
    {"Combi012", false, "CoqueDePoulie", "AxeDePoulie", "Roulette", "=", "[Poulie]"},
    {"Combi013", true, "Tenailles", "Scie", "=", "[CoffreDeChirurgien]"},
    {"Combi014", false, "BouteilleDeRhumDebouchee", "BouchonDeLiege", "=", "[BouteilleDeRhum]"},
    {"Combi015a", false, "Banane", "(@Couteaux)", "=", "BananeEnMorceaux"},
    {"Combi015b", false, "(Banane)", "(@ObjetsTranchantsSaufCouteau)", "=", "NULL"},
    {"Combi016", false, "(Banane)", "(CouteauRouille)", "=", "NULL"},
    {"Combi017a", false, "(Banane)", "(BouteilleDeRhumDebouchee)", "=", "NULL"},
    {"Combi017b", false, "(@Bananes)", "(BouteilleDeRhum)", "=", "NULL"},
    {"Combi018", false, "MancheDeTrolley", "AxeDePoulie", "Roulette", "=", "[TrolleyRepare]"},
    {"Combi019", false, "BananeEnMorceaux", "(BouteilleDeRhumDebouchee)", "Casque", "=", "CasqueRempliDeBananeAuRhum"},
    {"Combi020", true, "MancheDeCouteau", "{LameRouillee}", "=", "[CouteauRouille]"},
    {"Combi021", false, "(MancheDeCouteau)", "(LameDeCouteau)", "(Cordelette)", "=", "NULL"},
    {"Combi022", false, "MancheDeCouteau", "LameDeCouteau", "Cordelette", "=", "[Couteau]"},
    {"Combi023", false, "(MancheDeCouteau)", "(LameDeCouteau)", "(@CordesSaufCordelette)", "=", "NULL"},
    {"Combi024", false, "MancheDeCouteau", "LameDeCouteau", "(ResineChaude)", "=", "CouteauResine"},
    {"Combi025", false, "OsNoirci", "(@Resines)", "=", "TorcheMacabre"},
    {"Combi026", false, "(TorcheMacabre)", "(Briquet)", "=", "NULL"},
    {"Combi027", false, "(ResineFroide)", "(Briquet)", "=", "NULL"},
    {"Combi028", false, "(Etoupe)", "BriquetSansMeche", "=", "Briquet"},
    {"Combi029", false, "(Maillet)", "FigurineCR", "=", "DebrisDeTerreCuiteCR"},
    {"Combi030", false, "(Maillet)", "FigurineJB", "=", "DebrisDeTerreCuiteJB"},
    {"Combi031", false, "DebrisDeTerreCuiteCR", "(ResineChaude)", "=", "FigurineCR"},
    {"Combi032", false, "DebrisDeTerreCuiteJB", "(ResineChaude)", "=", "FigurineJB"},
};

}  // namespace

CCombiManager::CCombiManager()
{
    // Classes come first, so that the ones named by recipes, such as @Couteaux in Combi015a,
    // already exist when the rows are added.
    BuildClasses();
    BuildRecipes();
}

// Runs the table from top to bottom, finishing each class before the next begins, which is what
// lets a later row copy an earlier class in its final form.
void CCombiManager::BuildClasses()
{
    for (const ClassStep& step : kClasses) {
        // The class is created before anything is put in it, even where the row has no members of
        // its own, as with @CordesSaufCordelette.
        AddClass(step.className);
        for (const char* other : step.copies)
            AddClassToClass(step.className, other);
        for (const char* member : step.members)
            AddObjectToClass(step.className, member);
        // Removal has to come last, since the names to take out arrive with the copies.
        // @CordesSaufCordelette receives the six names of @Cordes and then loses Cordelette,
        // leaving five; removing first would find nothing and Cordelette would stay.
        for (const char* member : step.removed)
            RemoveObjectFromClass(step.className, member);
    }
}

// Hands the rows over in table order. Four-token rows pass a null last argument, so AddRecipe has
// to accept one.
void CCombiManager::BuildRecipes()
{
    for (const RecipeRow& row : kRecipes)
        AddRecipe(row.id, row.decombinationOnly, row.t1, row.t2, row.t3, row.t4, row.t5);
}
