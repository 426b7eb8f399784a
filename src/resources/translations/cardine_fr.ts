<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="fr_FR">
    <context>
        <name>AbstractFieldWidget</name>
        <message>
            <source>Lecture des choix</source>
            <translation>Lecture des choix</translation>
        </message>
    </context>
    <context>
        <name>AbstractForm</name>
        <message>
            <source>title</source>
            <translation>Fiche</translation>
        </message>
    </context>
    <context>
        <name>AbstractFormTableWidget</name>
        <message>
            <source>Form</source>
            <translation>Fiche</translation>
        </message>
        <message>
            <source>Titre</source>
            <translation>Titre</translation>
        </message>
        <message>
            <source>A</source>
            <translation>A</translation>
        </message>
        <message>
            <source>E</source>
            <translation>E</translation>
        </message>
        <message>
            <source>S</source>
            <translation>S</translation>
        </message>
        <message>
            <source>tag+</source>
            <translation>suivre</translation>
        </message>
        <message>
            <source>tag-</source>
            <translation>ne plus suivre</translation>
        </message>
        <message>
            <source>R</source>
            <translation>R</translation>
        </message>
        <message>
            <source>exporter</source>
            <translation>exporter</translation>
        </message>
        <message>
            <source>Enregistrer les lignes affichées dans un fichier CSV</source>
            <translation>Enregistrer les lignes affichées dans un fichier CSV</translation>
        </message>
        <message>
            <source>filtrer la liste</source>
            <translation>filtrer la liste</translation>
        </message>
        <message>
            <source>expression régulière</source>
            <translation>expression régulière</translation>
        </message>
        <message>
            <source>Le texte cherché est une expression régulière plutôt qu'un texte à trouver tel quel</source>
            <translation>Le texte cherché est une expression régulière plutôt qu'un texte à trouver tel quel</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>réessayer</translation>
        </message>
        <message>
            <source>Ajouter</source>
            <translation>Ajouter</translation>
        </message>
        <message>
            <source>Modifier (%1 ou double-clic)</source>
            <translation>Modifier (%1 ou double-clic)</translation>
        </message>
        <message>
            <source>Supprimer</source>
            <translation>Supprimer</translation>
        </message>
        <message>
            <source>Recharger</source>
            <translation>Recharger</translation>
        </message>
        <message>
            <source>Chercher</source>
            <translation>Chercher</translation>
        </message>
        <message>
            <source>Suivre</source>
            <translation>Suivre</translation>
        </message>
        <message>
            <source>Ne plus suivre</source>
            <translation>Ne plus suivre</translation>
        </message>
        <message>
            <source>toutes les colonnes</source>
            <translation>toutes les colonnes</translation>
        </message>
        <message>
            <source>modifier</source>
            <translation>modifier</translation>
        </message>
        <message>
            <source>Cet enregistrement n'existe plus : un autre utilisateur l'a supprimé.</source>
            <translation>Cet enregistrement n'existe plus : un autre utilisateur l'a supprimé.</translation>
        </message>
        <message>
            <source>La liste n'a pas pu être lue.
%1</source>
            <translation>La liste n'a pas pu être lue.
%1</translation>
        </message>
        <message>
            <source>n° %1</source>
            <translation>n° %1</translation>
        </message>
        <message>
            <source>« %1 »</source>
            <translation>« %1 »</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Erreur</translation>
        </message>
        <message>
            <source>supprimer</source>
            <translation>supprimer</translation>
        </message>
        <message>
            <source>Suppression impossible : d'autres enregistrements y sont liés.</source>
            <translation>Suppression impossible : d'autres enregistrements y sont liés.</translation>
        </message>
        <message>
            <source>

Rattachez-les ailleurs ou supprimez-les d'abord.</source>
            <translation>

Rattachez-les ailleurs ou supprimez-les d'abord.</translation>
        </message>
        <message>
            <source>Supprimer cet enregistrement ?</source>
            <translation>Supprimer cet enregistrement ?</translation>
        </message>
        <message>
            <source>Supprimer ces %1 enregistrements ?</source>
            <translation>Supprimer ces %1 enregistrements ?</translation>
        </message>
        <message>
            <source>

Les états de leurs champs et leurs suivis sont supprimés avec eux.</source>
            <translation>

Les états de leurs champs et leurs suivis sont supprimés avec eux.</translation>
        </message>
        <message>
            <source>La suppression a échoué ; rien n'a été supprimé.</source>
            <translation>La suppression a échoué ; rien n'a été supprimé.</translation>
        </message>
        <message>
            <source>Le suivi n'a pas pu être ajouté.</source>
            <translation>Le suivi n'a pas pu être ajouté.</translation>
        </message>
        <message>
            <source>Le suivi n'a pas pu être retiré.</source>
            <translation>Le suivi n'a pas pu être retiré.</translation>
        </message>
        <message>
            <source>CSV, séparateur « ; » (*.csv)</source>
            <translation>CSV, séparateur « ; » (*.csv)</translation>
        </message>
        <message>
            <source>CSV, séparateur « , » (*.csv)</source>
            <translation>CSV, séparateur « , » (*.csv)</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>historique</translation>
        </message>
        <message>
            <source>Enregistrer l'historique de toutes les fiches de la liste, supprimées comprises, dans un fichier CSV</source>
            <translation>Enregistrer l'historique de toutes les fiches de la liste, supprimées comprises, dans un fichier CSV</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>%1 a été supprimé par un autre utilisateur.</source>
            <translation>%1 a été supprimé par un autre utilisateur.</translation>
        </message>
        <message>
            <source>%1 ont été supprimés par un autre utilisateur.</source>
            <translation>%1 ont été supprimés par un autre utilisateur.</translation>
        </message>
        <message>
            <source>supprimé</source>
            <translation>supprimé</translation>
        </message>
        <message>
            <source>Rien n'a été enregistré pour eux ; la liste ne les montre plus.</source>
            <translation>Rien n'a été enregistré pour eux ; la liste ne les montre plus.</translation>
        </message>
        <message>
            <source>ne plus suivre</source>
            <translation>ne plus suivre</translation>
        </message>
        <message>
            <source>Vous ne suiviez déjà plus %1 : rien n'a été enregistré.</source>
            <translation>Vous ne suiviez déjà plus %1 : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>Lecture des fiches</source>
            <translation>Lecture des fiches</translation>
        </message>
        <message>
            <source>Suppression</source>
            <translation>Suppression</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été supprimé.</source>
            <translation>Vous avez cessé d'attendre le serveur : rien n'a été supprimé.</translation>
        </message>
        <message>
            <source>Suivi</source>
            <translation>Suivi</translation>
        </message>
        <message>
            <source>Fin du suivi</source>
            <translation>Fin du suivi</translation>
        </message>
        <message>
            <source>%1 : %2 Rien n'a été supprimé.</source>
            <translation>%1 : %2 Rien n'a été supprimé.</translation>
        </message>
        <message>
            <source>Lecture de la liste en cours</source>
            <translation>Lecture de la liste en cours</translation>
        </message>
        <message>
            <source>lecture…</source>
            <translation>lecture…</translation>
        </message>
        <message>
            <source>%1 / %2 lues…</source>
            <translation>%1 / %2 lues…</translation>
        </message>
        <message>
            <source>%1 lues…</source>
            <translation>%1 lues…</translation>
        </message>
        <message>
            <source>(tri et filtre sur les lignes déjà lues)</source>
            <translation>(tri et filtre sur les lignes déjà lues)</translation>
        </message>
        <message>
            <source>(filtre sur les lignes déjà lues)</source>
            <translation>(filtre sur les lignes déjà lues)</translation>
        </message>
        <message>
            <source>(tri sur les lignes déjà lues)</source>
            <translation>(tri sur les lignes déjà lues)</translation>
        </message>
        <message>
            <source>— le serveur ne répond pas depuis %1 s</source>
            <translation>— le serveur ne répond pas depuis %1 s</translation>
        </message>
        <message>
            <source>la liste n'a pas pu être lue</source>
            <translation>la liste n'a pas pu être lue</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>annuler</translation>
        </message>
        <message>
            <source>%1 lignes lues</source>
            <translation>%1 lignes lues</translation>
        </message>
        <message>
            <source>La liste est en cours de lecture : %1. Le serveur ne répond pas depuis %2 s.</source>
            <translation>La liste est en cours de lecture : %1. Le serveur ne répond pas depuis %2 s.</translation>
        </message>
        <message>
            <source>La liste est en cours de lecture : %1.</source>
            <translation>La liste est en cours de lecture : %1.</translation>
        </message>
        <message>
            <source>La liste est en cours de tri ou de filtre.</source>
            <translation>La liste est en cours de tri ou de filtre.</translation>
        </message>
        <message>
            <source>La liste n'a pas pu être lue en entier : rien n'a été exporté.</source>
            <translation>La liste n'a pas pu être lue en entier : rien n'a été exporté.</translation>
        </message>
        <message>
            <source>la suppression</source>
            <translation>la suppression</translation>
        </message>
        <message>
            <source>suivre</source>
            <translation>suivre</translation>
        </message>
        <message>
            <source>le suivi</source>
            <translation>le suivi</translation>
        </message>
        <message>
            <source>la fin du suivi</source>
            <translation>la fin du suivi</translation>
        </message>
        <message>
            <source>Rien n'a été exporté.</source>
            <translation>Rien n'a été exporté.</translation>
        </message>
        <message>
            <source>Le serveur n'a pas répondu à temps : rien n'a été supprimé.</source>
            <translation>Le serveur n'a pas répondu à temps : rien n'a été supprimé.</translation>
        </message>
    </context>
    <context>
        <name>AnnuaireForm</name>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>prenom</source>
            <translation>prénom</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>adresse</translation>
        </message>
        <message>
            <source>code postal</source>
            <translation>code postal</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>ville</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>pays</translation>
        </message>
        <message>
            <source>telephone principal</source>
            <translation>téléphone principal</translation>
        </message>
        <message>
            <source>telephone secondaire</source>
            <translation>téléphone secondaire</translation>
        </message>
        <message>
            <source>numero de poste</source>
            <translation>numéro de poste</translation>
        </message>
        <message>
            <source>email</source>
            <translation>email</translation>
        </message>
        <message>
            <source>fax</source>
            <translation>fax</translation>
        </message>
    </context>
    <context>
        <name>AuditHistoryModel</name>
        <message>
            <source>L'historique n'a pas pu être lu : %1</source>
            <translation>L'historique n'a pas pu être lu : %1</translation>
        </message>
        <message>
            <source>utilisateur %1</source>
            <translation>utilisateur %1</translation>
        </message>
        <message>
            <source>création</source>
            <translation>création</translation>
        </message>
        <message>
            <source>modification</source>
            <translation>modification</translation>
        </message>
        <message>
            <source>état</source>
            <translation>état</translation>
        </message>
        <message>
            <source>suppression</source>
            <translation>suppression</translation>
        </message>
        <message>
            <source>suivi ajouté</source>
            <translation>suivi ajouté</translation>
        </message>
        <message>
            <source>suivi retiré</source>
            <translation>suivi retiré</translation>
        </message>
        <message>
            <source>date</source>
            <translation>date</translation>
        </message>
        <message>
            <source>utilisateur</source>
            <translation>utilisateur</translation>
        </message>
        <message>
            <source>n°</source>
            <translation>n°</translation>
        </message>
        <message>
            <source>action</source>
            <translation>action</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>champ</translation>
        </message>
        <message>
            <source>ancienne valeur</source>
            <translation>ancienne valeur</translation>
        </message>
        <message>
            <source>nouvelle valeur</source>
            <translation>nouvelle valeur</translation>
        </message>
        <message>
            <source>ancien état</source>
            <translation>ancien état</translation>
        </message>
        <message>
            <source>nouvel état</source>
            <translation>nouvel état</translation>
        </message>
        <message>
            <source>Lecture de l'historique</source>
            <translation>Lecture de l'historique</translation>
        </message>
        <message>
            <source>question posée</source>
            <translation>question posée</translation>
        </message>
        <message>
            <source>réponse</source>
            <translation>réponse</translation>
        </message>
        <message>
            <source>question fermée</source>
            <translation>question fermée</translation>
        </message>
        <message>
            <source>question rouverte</source>
            <translation>question rouverte</translation>
        </message>
        <message>
            <source>vérifiée</source>
            <translation>vérifiée</translation>
        </message>
        <message>
            <source>vérification retirée</source>
            <translation>vérification retirée</translation>
        </message>
        <message>
            <source>verrouillée</source>
            <translation>verrouillée</translation>
        </message>
        <message>
            <source>déverrouillée</source>
            <translation>déverrouillée</translation>
        </message>
        <message>
            <source>Les noms des fiches liées n'ont pas pu être lus : %1</source>
            <translation>Les noms des fiches liées n'ont pas pu être lus : %1</translation>
        </message>
        <message>
            <source>valeur enregistrée : %1</source>
            <translation>valeur enregistrée : %1</translation>
        </message>
        <message>
            <source>ancienne valeur enregistrée</source>
            <translation>ancienne valeur enregistrée</translation>
        </message>
        <message>
            <source>nouvelle valeur enregistrée</source>
            <translation>nouvelle valeur enregistrée</translation>
        </message>
    </context>
    <context>
        <name>CentreAnnuaireForm</name>
        <message>
            <source>numero du centre</source>
            <translation>numéro du centre</translation>
        </message>
        <message>
            <source>intervenant</source>
            <translation>intervenant</translation>
        </message>
    </context>
    <context>
        <name>CentreForm</name>
        <message>
            <source>information</source>
            <translation>information</translation>
        </message>
        <message>
            <source>numero</source>
            <translation>numéro</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>état</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocole</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>établissement</translation>
        </message>
        <message>
            <source>reseau</source>
            <translation>réseau</translation>
        </message>
        <message>
            <source>patients prévus</source>
            <translation>patients prévus</translation>
        </message>
        <message>
            <source>date</source>
            <translation>date</translation>
        </message>
        <message>
            <source>date signature</source>
            <translation>date de signature</translation>
        </message>
        <message>
            <source>date selection</source>
            <translation>date de sélection</translation>
        </message>
        <message>
            <source>date ouverture</source>
            <translation>date d'ouverture</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>commentaire</translation>
        </message>
        <message>
            <source>date de fermeture</source>
            <translation>date de fermeture</translation>
        </message>
    </context>
    <context>
        <name>CentreRowsTableWidget</name>
        <message>
            <source>Enregistrez d'abord le centre</source>
            <translation>Enregistrez d'abord le centre</translation>
        </message>
    </context>
    <context>
        <name>CentreTableWidget</name>
        <message>
            <source>atteint</source>
            <translation>atteint</translation>
        </message>
    </context>
    <context>
        <name>ChartPainter</name>
        <message>
            <source>Le fichier %1 n'a pas pu être écrit.</source>
            <translation>Le fichier %1 n'a pas pu être écrit.</translation>
        </message>
    </context>
    <context>
        <name>ClonedConnection</name>
        <message>
            <source>Aucune connexion ouverte dont la liste puisse reprendre les réglages.</source>
            <translation>Aucune connexion ouverte dont la liste puisse reprendre les réglages.</translation>
        </message>
    </context>
    <context>
        <name>CommentFieldWidget</name>
        <message>
            <source>comment</source>
            <translation>commentaire</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Commentaire</source>
            <translation>Commentaire</translation>
        </message>
        <message>
            <source>Garder le commentaire écrit (%1)</source>
            <translation>Garder le commentaire écrit (%1)</translation>
        </message>
        <message>
            <source>Laisser le commentaire tel qu'il était (%1)</source>
            <translation>Laisser le commentaire tel qu'il était (%1)</translation>
        </message>
    </context>
    <context>
        <name>CommitSettlement</name>
        <message>
            <source>Le serveur n'a pas confirmé l'enregistrement : attente de sa réponse</source>
            <translation>Le serveur n'a pas confirmé l'enregistrement : attente de sa réponse</translation>
        </message>
        <message>
            <source>le serveur ne dit pas ce qu'il a fait de l'enregistrement</source>
            <translation>le serveur ne dit pas ce qu'il a fait de l'enregistrement</translation>
        </message>
        <message>
            <source>Le serveur n'a pas confirmé %1 : il peut encore l'enregistrer. Rien ne sera envoyé de nouveau pour cette fiche tant qu'il n'aura pas répondu ; ce qui a été saisi reste affiché.</source>
            <translation>Le serveur n'a pas confirmé %1 : il peut encore l'enregistrer. Rien ne sera envoyé de nouveau pour cette fiche tant qu'il n'aura pas répondu ; ce qui a été saisi reste affiché.</translation>
        </message>
    </context>
    <context>
        <name>ConnectOptions</name>
        <message>
            <source>Le fichier de l'autorité de certification « %1 » ne peut pas être lu.</source>
            <translation>Le fichier de l'autorité de certification « %1 » ne peut pas être lu.</translation>
        </message>
        <message>
            <source>Le chemin du fichier de l'autorité de certification ne peut pas contenir « ; ».</source>
            <translation>Le chemin du fichier de l'autorité de certification ne peut pas contenir « ; ».</translation>
        </message>
    </context>
    <context>
        <name>ConnectionSetup</name>
        <message>
            <source>Le nom du serveur ne correspond pas à son certificat : la connexion est refusée.</source>
            <translation>Le nom du serveur ne correspond pas à son certificat : la connexion est refusée.</translation>
        </message>
        <message>
            <source>Le certificat du serveur n'est pas signé par l'autorité choisie : la connexion est refusée.</source>
            <translation>Le certificat du serveur n'est pas signé par l'autorité choisie : la connexion est refusée.</translation>
        </message>
        <message>
            <source>Le serveur ne chiffre pas la connexion : elle est refusée.</source>
            <translation>Le serveur ne chiffre pas la connexion : elle est refusée.</translation>
        </message>
        <message>
            <source>Connexion au serveur non chiffrée</source>
            <translation>Connexion au serveur non chiffrée</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur vérifié</source>
            <translation>Connexion chiffrée, certificat du serveur vérifié</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur non vérifié</source>
            <translation>Connexion chiffrée, certificat du serveur non vérifié</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur signé par l'autorité choisie (son nom n'est pas vérifié)</source>
            <translation>Connexion chiffrée, certificat du serveur signé par l'autorité choisie (son nom n'est pas vérifié)</translation>
        </message>
    </context>
    <context>
        <name>CsvExport</name>
        <message>
            <source>Aucune liste à exporter.</source>
            <translation>Aucune liste à exporter.</translation>
        </message>
        <message>
            <source>« %1 » ne peut pas séparer les champs.</source>
            <translation>« %1 » ne peut pas séparer les champs.</translation>
        </message>
        <message>
            <source>Impossible d'écrire « %1 » : %2</source>
            <translation>Impossible d'écrire « %1 » : %2</translation>
        </message>
    </context>
    <context>
        <name>DateFieldWidget</name>
        <message>
            <source>effacer la date</source>
            <translation>effacer la date</translation>
        </message>
        <message>
            <source>Une date, par exemple %1 ou %2 ; Alt+Bas ouvre le calendrier</source>
            <translation>Une date, par exemple %1 ou %2 ; Alt+Bas ouvre le calendrier</translation>
        </message>
        <message>
            <source>choisir la date dans le calendrier (Alt+Bas)</source>
            <translation>choisir la date dans le calendrier (Alt+Bas)</translation>
        </message>
        <message>
            <source>la base contient « %1 », qui n'est pas une date : la valeur reste telle quelle tant qu'une date ne la remplace pas</source>
            <translation>la base contient « %1 », qui n'est pas une date : la valeur reste telle quelle tant qu'une date ne la remplace pas</translation>
        </message>
        <message>
            <source>la date %1 n'existe pas</source>
            <translation>la date %1 n'existe pas</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une date ; elle s'écrit par exemple %2 ou %3</source>
            <translation>« %1 » n'est pas une date ; elle s'écrit par exemple %2 ou %3</translation>
        </message>
    </context>
    <context>
        <name>EtablissementForm</name>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>adresse</translation>
        </message>
    </context>
    <context>
        <name>FieldListWidget</name>
        <message>
            <source>à faire</source>
            <translation>à faire</translation>
        </message>
        <message>
            <source>tous</source>
            <translation>tous</translation>
        </message>
        <message>
            <source>valide</source>
            <translation>valide</translation>
        </message>
        <message>
            <source>erreur</source>
            <translation>erreur</translation>
        </message>
        <message>
            <source>la valeur %1 dépasse ce que la base accepte</source>
            <translation>la valeur %1 dépasse ce que la base accepte</translation>
        </message>
        <message>
            <source>« %1 » : %2</source>
            <translation>« %1 » : %2</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Erreur</translation>
        </message>
        <message>
            <source>cannot save...</source>
            <translation>Enregistrement impossible…</translation>
        </message>
        <message>
            <source> (état)</source>
            <translation> (état)</translation>
        </message>
        <message>
            <source>%1 — %2, %3</source>
            <translation>%1 — %2, %3</translation>
        </message>
        <message>
            <source>Enregistrement de la fiche</source>
            <translation>Enregistrement de la fiche</translation>
        </message>
        <message>
            <source>enregistrer</source>
            <translation>enregistrer</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré. Ce qui a été saisi est gardé.</source>
            <translation>Vous avez cessé d'attendre le serveur : rien n'a été enregistré. Ce qui a été saisi est gardé.</translation>
        </message>
        <message>
            <source>le serveur ne répond plus</source>
            <translation>le serveur ne répond plus</translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Lecture de la fiche</translation>
        </message>
        <message>
            <source>Les états des champs n'ont pas pu être lus : %1</source>
            <translation>Les états des champs n'ont pas pu être lus : %1</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être relue : %1</source>
            <translation>La fiche n'a pas pu être relue : %1</translation>
        </message>
        <message>
            <source> ; </source>
            <translation> ; </translation>
        </message>
        <message>
            <source>%1 — %2 « %3 »</source>
            <translation>%1 — %2 « %3 »</translation>
        </message>
        <message>
            <source>%1 — %2 (nouveau)</source>
            <translation>%1 — %2 (nouveau)</translation>
        </message>
        <message>
            <source>marquer vérifiée</source>
            <translation>marquer vérifiée</translation>
        </message>
        <message>
            <source>déverrouiller</source>
            <translation>déverrouiller</translation>
        </message>
        <message>
            <source>Pourquoi la fiche est-elle déverrouillée ?</source>
            <translation>Pourquoi la fiche est-elle déverrouillée ?</translation>
        </message>
        <message>
            <source>Voir la question (%1)…</source>
            <translation>Voir la question (%1)…</translation>
        </message>
        <message>
            <source>Question sur ce champ…</source>
            <translation>Question sur ce champ…</translation>
        </message>
        <message>
            <source> Rien n'a été enregistré ; ce qui a été saisi reste affiché.</source>
            <translation> Rien n'a été enregistré ; ce qui a été saisi reste affiché.</translation>
        </message>
        <message>
            <source>Les questions et le verrou de la fiche n'ont pas pu être lus : %1</source>
            <translation>Les questions et le verrou de la fiche n'ont pas pu être lus : %1</translation>
        </message>
        <message>
            <source>Fiche vérifiée par %1 le %2.</source>
            <translation>Fiche vérifiée par %1 le %2.</translation>
        </message>
        <message>
            <source>verrouiller</source>
            <translation>verrouiller</translation>
        </message>
        <message>
            <source>Déverrouiller la fiche, en disant pourquoi</source>
            <translation>Déverrouiller la fiche, en disant pourquoi</translation>
        </message>
        <message>
            <source>Verrouiller la fiche : plus aucune modification jusqu'au déverrouillage</source>
            <translation>Verrouiller la fiche : plus aucune modification jusqu'au déverrouillage</translation>
        </message>
        <message>
            <source>Question %1</source>
            <translation>Question %1</translation>
        </message>
        <message>
            <source> — %1, %2 : %3</source>
            <translation> — %1, %2 : %3</translation>
        </message>
        <message>
            <source>Enregistrez d'abord la fiche.</source>
            <translation>Enregistrez d'abord la fiche.</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</source>
            <translation>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>La fiche a été supprimée entre-temps : rien n'a été enregistré.</source>
            <translation>La fiche a été supprimée entre-temps : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>vérifiée</source>
            <translation>vérifiée</translation>
        </message>
        <message>
            <source>le texte contient un caractère nul (U+0000), que le serveur ne peut pas enregistrer</source>
            <translation>le texte contient un caractère nul (U+0000), que le serveur ne peut pas enregistrer</translation>
        </message>
        <message>
            <source>l'enregistrement de la fiche</source>
            <translation>l'enregistrement de la fiche</translation>
        </message>
        <message>
            <source>L'enregistrement que le serveur n'avait pas confirmé a abouti.</source>
            <translation>L'enregistrement que le serveur n'avait pas confirmé a abouti.</translation>
        </message>
        <message>
            <source>Le serveur n'a toujours pas confirmé l'enregistrement précédent de la fiche : rien n'est envoyé tant qu'il ne l'a pas fait. Réessayez dans un moment ; ce qui a été saisi reste affiché.</source>
            <translation>Le serveur n'a toujours pas confirmé l'enregistrement précédent de la fiche : rien n'est envoyé tant qu'il ne l'a pas fait. Réessayez dans un moment ; ce qui a été saisi reste affiché.</translation>
        </message>
        <message>
            <source>Le verrou et la vérification de la fiche n'ont pas pu être relus : %1</source>
            <translation>Le verrou et la vérification de la fiche n'ont pas pu être relus : %1</translation>
        </message>
        <message>
            <source>sans objet</source>
            <translation>sans objet</translation>
        </message>
        <message>
            <source>Marquer la fiche vérifiée : tous ses champs valides ou sans objet, aucune question ouverte</source>
            <translation>Marquer la fiche vérifiée : tous ses champs valides ou sans objet, aucune question ouverte</translation>
        </message>
        <message>
            <source>État du champ : à faire, valide, erreur, sans objet (clic ou F2, ou clic droit) ; question : clic droit ou %1</source>
            <translation>État du champ : à faire, valide, erreur, sans objet (clic ou F2, ou clic droit) ; question : clic droit ou %1</translation>
        </message>
        <message>
            <source>N'afficher que les champs dont le libellé contient ce texte (%1)</source>
            <translation>N'afficher que les champs dont le libellé contient ce texte (%1)</translation>
        </message>
    </context>
    <context>
        <name>FieldQuestions</name>
        <message>
            <source>ouverte</source>
            <translation>ouverte</translation>
        </message>
        <message>
            <source>répondue</source>
            <translation>répondue</translation>
        </message>
        <message>
            <source>fermée</source>
            <translation>fermée</translation>
        </message>
        <message>
            <source>poser la question</source>
            <translation>poser la question</translation>
        </message>
        <message>
            <source>répondre</source>
            <translation>répondre</translation>
        </message>
        <message>
            <source>fermer : corrigé, à vérifier</source>
            <translation>fermer : corrigé, à vérifier</translation>
        </message>
        <message>
            <source>fermer : validé</source>
            <translation>fermer : validé</translation>
        </message>
        <message>
            <source>rouvrir</source>
            <translation>rouvrir</translation>
        </message>
        <message>
            <source>Écrivez la question.</source>
            <translation>Écrivez la question.</translation>
        </message>
        <message>
            <source>Écrivez la réponse.</source>
            <translation>Écrivez la réponse.</translation>
        </message>
        <message>
            <source>Une question est déjà ouverte sur ce champ, posée par %1.</source>
            <translation>Une question est déjà ouverte sur ce champ, posée par %1.</translation>
        </message>
        <message>
            <source>Ce champ n'a pas de question.</source>
            <translation>Ce champ n'a pas de question.</translation>
        </message>
        <message>
            <source>La question a été fermée entre-temps.</source>
            <translation>La question a été fermée entre-temps.</translation>
        </message>
        <message>
            <source>La question est déjà ouverte.</source>
            <translation>La question est déjà ouverte.</translation>
        </message>
    </context>
    <context>
        <name>FieldRules</name>
        <message>
            <source>mois</source>
            <translation>mois</translation>
        </message>
        <message>
            <source>à remplir</source>
            <translation>à remplir</translation>
        </message>
        <message>
            <source>ne peut pas être négatif</source>
            <translation>ne peut pas être négatif</translation>
        </message>
        <message>
            <source>ne peut pas précéder « %1 » (%2)</source>
            <translation>ne peut pas précéder « %1 » (%2)</translation>
        </message>
        <message>
            <source>ne peut pas être après aujourd'hui (%1)</source>
            <translation>ne peut pas être après aujourd'hui (%1)</translation>
        </message>
    </context>
    <context>
        <name>FieldStates</name>
        <message>
            <source>valide</source>
            <translation>valide</translation>
        </message>
        <message>
            <source>erreur</source>
            <translation>erreur</translation>
        </message>
        <message>
            <source>sans objet</source>
            <translation>sans objet</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>à faire</translation>
        </message>
    </context>
    <context>
        <name>FileWaitNotice</name>
        <message>
            <source>Fichier occupé</source>
            <translation>Fichier occupé</translation>
        </message>
        <message>
            <source>Le fichier est en cours d'écriture par un autre programme… (%1 s)
Ce qui a été saisi est gardé.</source>
            <translation>Le fichier est en cours d'écriture par un autre programme… (%1 s)
Ce qui a été saisi est gardé.</translation>
        </message>
    </context>
    <context>
        <name>FilterProxyModel</name>
        <message>
            <source>Expression invalide : %1 (caractère %2)</source>
            <translation>Expression invalide : %1 (caractère %2)</translation>
        </message>
        <message>
            <source>Expression trop coûteuse : abandonnée après %1 ms</source>
            <translation>Expression trop coûteuse : abandonnée après %1 ms</translation>
        </message>
    </context>
    <context>
        <name>FormDialog</name>
        <message>
            <source>save</source>
            <translation>Enregistrer</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Enregistrer (%1)</source>
            <translation>Enregistrer (%1)</translation>
        </message>
        <message>
            <source>Annuler (%1)</source>
            <translation>Annuler (%1)</translation>
        </message>
        <message>
            <source>Modifications non enregistrées</source>
            <translation>Modifications non enregistrées</translation>
        </message>
        <message>
            <source>Enregistrer les modifications ?</source>
            <translation>Enregistrer les modifications ?</translation>
        </message>
        <message>
            <source>La fiche a été modifiée.</source>
            <translation>La fiche a été modifiée.</translation>
        </message>
        <message>
            <source>La fiche « %1 » a été modifiée.</source>
            <translation>La fiche « %1 » a été modifiée.</translation>
        </message>
        <message>
            <source>Enregistrer</source>
            <translation>Enregistrer</translation>
        </message>
        <message>
            <source>Ne pas enregistrer</source>
            <translation>Ne pas enregistrer</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>Historique</translation>
        </message>
        <message>
            <source>La fiche n'est pas encore enregistrée : elle n'a pas d'historique.</source>
            <translation>La fiche n'est pas encore enregistrée : elle n'a pas d'historique.</translation>
        </message>
        <message>
            <source>Qui a modifié cette fiche, quand, et ce qui a changé (%1)</source>
            <translation>Qui a modifié cette fiche, quand, et ce qui a changé (%1)</translation>
        </message>
    </context>
    <context>
        <name>FullCentreForm</name>
        <message>
            <source>information</source>
            <translation>information</translation>
        </message>
        <message>
            <source>patient</source>
            <translation>patient</translation>
        </message>
        <message>
            <source>annuaire</source>
            <translation>annuaire</translation>
        </message>
    </context>
    <context>
        <name>HomePage</name>
        <message>
            <source>Accueil</source>
            <translation>Accueil</translation>
        </message>
        <message>
            <source>actualiser</source>
            <translation>actualiser</translation>
        </message>
        <message>
            <source>Lire la page à nouveau (%1)</source>
            <translation>Lire la page à nouveau (%1)</translation>
        </message>
        <message>
            <source>Vos tâches</source>
            <translation>Vos tâches</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>fiche</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>en erreur</source>
            <translation>en erreur</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>à faire</translation>
        </message>
        <message>
            <source>Questions en attente de vous</source>
            <translation>Questions en attente de vous</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>champ</translation>
        </message>
        <message>
            <source>statut</source>
            <translation>statut</translation>
        </message>
        <message>
            <source>à vous de</source>
            <translation>à vous de</translation>
        </message>
        <message>
            <source>posée par</source>
            <translation>posée par</translation>
        </message>
        <message>
            <source>dernière activité</source>
            <translation>dernière activité</translation>
        </message>
        <message>
            <source>Échéances des %1 prochains jours</source>
            <translation>Échéances des %1 prochains jours</translation>
        </message>
        <message>
            <source>échéance</source>
            <translation>échéance</translation>
        </message>
        <message>
            <source>objet</source>
            <translation>objet</translation>
        </message>
        <message>
            <source>Centres en retard de recrutement</source>
            <translation>Centres en retard de recrutement</translation>
        </message>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocole</translation>
        </message>
        <message>
            <source>prévus</source>
            <translation>prévus</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>inclus</translation>
        </message>
        <message>
            <source>fin des inclusions</source>
            <translation>fin des inclusions</translation>
        </message>
        <message>
            <source>objectif atteint le</source>
            <translation>objectif atteint le</translation>
        </message>
        <message>
            <source>%1 ou double-clic : ouvrir la fiche</source>
            <translation>%1 ou double-clic : ouvrir la fiche</translation>
        </message>
        <message>
            <source>Lecture de la page d'accueil</source>
            <translation>Lecture de la page d'accueil</translation>
        </message>
        <message>
            <source>la lecture a été abandonnée.</source>
            <translation>la lecture a été abandonnée.</translation>
        </message>
        <message>
            <source>Cette partie n'a pas pu être lue : %1</source>
            <translation>Cette partie n'a pas pu être lue : %1</translation>
        </message>
        <message>
            <source>Aucune fiche suivie n'a de champ à faire ou en erreur.</source>
            <translation>Aucune fiche suivie n'a de champ à faire ou en erreur.</translation>
        </message>
        <message>
            <source>Aucune question n'attend de réponse ou de clôture de votre part.</source>
            <translation>Aucune question n'attend de réponse ou de clôture de votre part.</translation>
        </message>
        <message>
            <source>fermer ou relancer</source>
            <translation>fermer ou relancer</translation>
        </message>
        <message>
            <source>répondre</source>
            <translation>répondre</translation>
        </message>
        <message>
            <source>Aucune échéance dans les %1 prochains jours.</source>
            <translation>Aucune échéance dans les %1 prochains jours.</translation>
        </message>
        <message>
            <source>Aucun centre en retard de recrutement.</source>
            <translation>Aucun centre en retard de recrutement.</translation>
        </message>
        <message>
            <source>jamais, à ce rythme</source>
            <translation>jamais, à ce rythme</translation>
        </message>
        <message>
            <source>ouvrir la fiche</source>
            <translation>ouvrir la fiche</translation>
        </message>
        <message>
            <source>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</source>
            <translation>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</translation>
        </message>
        <message>
            <source>Cette fiche (%1 %2) n'existe plus : elle a été supprimée.</source>
            <translation>Cette fiche (%1 %2) n'existe plus : elle a été supprimée.</translation>
        </message>
    </context>
    <context>
        <name>IntFieldWidget</name>
        <message>
            <source>effacer le nombre</source>
            <translation>effacer le nombre</translation>
        </message>
        <message>
            <source>« %1 » sort des limites d'un nombre entier (%2 à %3)</source>
            <translation>« %1 » sort des limites d'un nombre entier (%2 à %3)</translation>
        </message>
        <message>
            <source>« %1 » n'est pas un nombre entier</source>
            <translation>« %1 » n'est pas un nombre entier</translation>
        </message>
        <message>
            <source>la base contient « %1 », qui n'est pas un nombre entier : la valeur reste telle quelle tant qu'un nombre ne la remplace pas</source>
            <translation>la base contient « %1 », qui n'est pas un nombre entier : la valeur reste telle quelle tant qu'un nombre ne la remplace pas</translation>
        </message>
    </context>
    <context>
        <name>LinkFieldWidget</name>
        <message>
            <source>Seuls les liens http, https et mailto s'ouvrent depuis ce champ.</source>
            <translation>Seuls les liens http, https et mailto s'ouvrent depuis ce champ.</translation>
        </message>
        <message>
            <source>Ce lien contient « \ », que les navigateurs lisent comme « / » et d'autres programmes autrement : il n'est pas ouvert.</source>
            <translation>Ce lien contient « \ », que les navigateurs lisent comme « / » et d'autres programmes autrement : il n'est pas ouvert.</translation>
        </message>
        <message>
            <source>Ce lien ouvre « %1 » et non « %2 », placé avant lui comme un identifiant : il n'est pas ouvert.</source>
            <translation>Ce lien ouvre « %1 » et non « %2 », placé avant lui comme un identifiant : il n'est pas ouvert.</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse valide.</source>
            <translation>« %1 » n'est pas une adresse valide.</translation>
        </message>
        <message>
            <source>Ce lien désigne un fichier de l'ordinateur : il n'est pas ouvert.</source>
            <translation>Ce lien désigne un fichier de l'ordinateur : il n'est pas ouvert.</translation>
        </message>
        <message>
            <source>%1 Le lien enregistré reste tel quel tant qu'il n'est pas remplacé.</source>
            <translation>%1 Le lien enregistré reste tel quel tant qu'il n'est pas remplacé.</translation>
        </message>
        <message>
            <source>Aucun programme ne peut ouvrir ce lien : %1</source>
            <translation>Aucun programme ne peut ouvrir ce lien : %1</translation>
        </message>
        <message>
            <source>ouvrir le lien</source>
            <translation>ouvrir le lien</translation>
        </message>
    </context>
    <context>
        <name>ListesTableWidget</name>
        <message>
            <source>types de promoteur</source>
            <translation>types de promoteur</translation>
        </message>
        <message>
            <source>phases</source>
            <translation>phases</translation>
        </message>
        <message>
            <source>types d'essai</source>
            <translation>types d'essai</translation>
        </message>
        <message>
            <source>réseaux</source>
            <translation>réseaux</translation>
        </message>
        <message>
            <source>thématiques</source>
            <translation>thématiques</translation>
        </message>
        <message>
            <source>liste</source>
            <translation>liste</translation>
        </message>
        <message>
            <source>listes</source>
            <translation>listes</translation>
        </message>
        <message>
            <source>statuts de patient</source>
            <translation>statuts de patient</translation>
        </message>
    </context>
    <context>
        <name>LoginDialog</name>
        <message>
            <source>Dialog</source>
            <translation>Cardine — connexion</translation>
        </message>
        <message>
            <source>Indentification</source>
            <translation>Identification</translation>
        </message>
        <message>
            <source>username</source>
            <translation>nom d'utilisateur</translation>
        </message>
        <message>
            <source>password</source>
            <translation>mot de passe</translation>
        </message>
        <message>
            <source>Settings...</source>
            <translation>Paramètres…</translation>
        </message>
        <message>
            <source>setup</source>
            <translation>configuration</translation>
        </message>
        <message>
            <source>No SQL driver is installed.</source>
            <translation>Aucun pilote SQL n'est installé.</translation>
        </message>
        <message>
            <source>Cardine reaches its database through a Qt SQL driver and finds none on this computer. Install the driver of your database engine (on Debian: libqt6sql6-sqlite, libqt6sql6-psql or libqt6sql6-mysql), then start Cardine again.</source>
            <translation>Cardine accède à sa base de données par un pilote SQL de Qt et n'en trouve aucun sur cet ordinateur. Installez le pilote de votre moteur de base de données (sous Debian : libqt6sql6-sqlite, libqt6sql6-psql ou libqt6sql6-mysql), puis relancez Cardine.</translation>
        </message>
        <message>
            <source>you need to setup server</source>
            <translation>Configurez d'abord le serveur.</translation>
        </message>
        <message>
            <source>Cannot connect to database</source>
            <translation>Connexion à la base de données impossible</translation>
        </message>
        <message>
            <source>Nouvelle base de données</source>
            <translation>Nouvelle base de données</translation>
        </message>
        <message>
            <source>Aucune base de données à cet emplacement.</source>
            <translation>Aucune base de données à cet emplacement.</translation>
        </message>
        <message>
            <source>Le fichier %1 n'existe pas.

Créer à cet emplacement une nouvelle base de données Cardine, vide, ou revenir aux réglages du serveur ?</source>
            <translation>Le fichier %1 n'existe pas.

Créer à cet emplacement une nouvelle base de données Cardine, vide, ou revenir aux réglages du serveur ?</translation>
        </message>
        <message>
            <source>Créer la base de données</source>
            <translation>Créer la base de données</translation>
        </message>
        <message>
            <source>Revenir aux réglages</source>
            <translation>Revenir aux réglages</translation>
        </message>
        <message>
            <source>Connexion au serveur</source>
            <translation>Connexion au serveur</translation>
        </message>
    </context>
    <context>
        <name>LookupForm</name>
        <message>
            <source>cnu</source>
            <translation>cnu</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>sortie prématurée</source>
            <translation>sortie prématurée</translation>
        </message>
    </context>
    <context>
        <name>MailFieldWidget</name>
        <message>
            <source>%1 L'adresse enregistrée reste telle quelle tant qu'elle n'est pas remplacée.</source>
            <translation>%1 L'adresse enregistrée reste telle quelle tant qu'elle n'est pas remplacée.</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse électronique (nom@domaine.fr, sans espace).</source>
            <translation>« %1 » n'est pas une adresse électronique (nom@domaine.fr, sans espace).</translation>
        </message>
        <message>
            <source>Aucun programme ne peut écrire un courriel à : %1</source>
            <translation>Aucun programme ne peut écrire un courriel à : %1</translation>
        </message>
        <message>
            <source>écrire un courriel</source>
            <translation>écrire un courriel</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>MainWindow</source>
            <translation>Cardine</translation>
        </message>
        <message>
            <source>promoteur</source>
            <translation>promoteur</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocole</translation>
        </message>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>annuaire</source>
            <translation>annuaire</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>établissement</translation>
        </message>
        <message>
            <source>listes</source>
            <translation>listes</translation>
        </message>
        <message>
            <source>Cardine — %1</source>
            <translation>Cardine — %1</translation>
        </message>
        <message>
            <source>mon compte</source>
            <translation>mon compte</translation>
        </message>
        <message>
            <source>Connexion au serveur perdue à %1</source>
            <translation>Connexion au serveur perdue à %1</translation>
        </message>
        <message>
            <source>Connexion perdue à %1, rétablie à %2</source>
            <translation>Connexion perdue à %1, rétablie à %2</translation>
        </message>
        <message>
            <source>Cardine — %1 (lecture seule)</source>
            <translation>Cardine — %1 (lecture seule)</translation>
        </message>
        <message>
            <source>Lecture seule : %1</source>
            <translation>Lecture seule : %1</translation>
        </message>
        <message>
            <source>questions</source>
            <translation>questions</translation>
        </message>
        <message>
            <source>accueil</source>
            <translation>accueil</translation>
        </message>
        <message>
            <source>Ce qui vous attend : tâches, questions, centres en retard (%1)</source>
            <translation>Ce qui vous attend : tâches, questions, centres en retard (%1)</translation>
        </message>
    </context>
    <context>
        <name>ModelFieldWidget</name>
        <message>
            <source>« %1 » ne correspond à aucun choix</source>
            <translation>« %1 » ne correspond à aucun choix</translation>
        </message>
        <message>
            <source>#%1 (inconnu)</source>
            <translation>#%1 (inconnu)</translation>
        </message>
        <message>
            <source>Les choix n'ont pas pu être relus : %1</source>
            <translation>Les choix n'ont pas pu être relus : %1</translation>
        </message>
    </context>
    <context>
        <name>OpeningChecks</name>
        <message>
            <source>Rien ne peut y être enregistré.</source>
            <translation>Rien ne peut y être enregistré.</translation>
        </message>
        <message>
            <source>Ce fichier n'est pas une base de données lisible, ou il est endommagé.</source>
            <translation>Ce fichier n'est pas une base de données lisible, ou il est endommagé.</translation>
        </message>
        <message>
            <source>Vérification du fichier de la base…</source>
            <translation>Vérification du fichier de la base…</translation>
        </message>
        <message>
            <source>Fichier endommagé</source>
            <translation>Fichier endommagé</translation>
        </message>
        <message>
            <source>Le fichier %1 est endommagé.</source>
            <translation>Le fichier %1 est endommagé.</translation>
        </message>
        <message>
            <source>La vérification du fichier a trouvé des pages abîmées. Pour que rien n'y soit écrit, il ne peut s'ouvrir qu'en lecture seule : copiez ce qui peut l'être et restaurez la dernière sauvegarde.</source>
            <translation>La vérification du fichier a trouvé des pages abîmées. Pour que rien n'y soit écrit, il ne peut s'ouvrir qu'en lecture seule : copiez ce qui peut l'être et restaurez la dernière sauvegarde.</translation>
        </message>
        <message>
            <source>ouvrir en lecture seule</source>
            <translation>ouvrir en lecture seule</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>annuler</translation>
        </message>
        <message>
            <source>Le fichier est endommagé : il est ouvert en lecture seule.</source>
            <translation>Le fichier est endommagé : il est ouvert en lecture seule.</translation>
        </message>
        <message>
            <source>La base de données est d'une version antérieure (%1) à celle du programme (%2) : elle est ouverte en lecture seule jusqu'à sa mise à jour par « cardine-db upgrade ».</source>
            <translation>La base de données est d'une version antérieure (%1) à celle du programme (%2) : elle est ouverte en lecture seule jusqu'à sa mise à jour par « cardine-db upgrade ».</translation>
        </message>
        <message>
            <source>La base de données est d'une version plus récente (%1) que celle du programme (%2) : elle est ouverte en lecture seule.</source>
            <translation>La base de données est d'une version plus récente (%1) que celle du programme (%2) : elle est ouverte en lecture seule.</translation>
        </message>
        <message>
            <source>Votre compte n'a pas les droits d'écriture (%1) : la base est ouverte en lecture seule.</source>
            <translation>Votre compte n'a pas les droits d'écriture (%1) : la base est ouverte en lecture seule.</translation>
        </message>
    </context>
    <context>
        <name>PatientForm</name>
        <message>
            <source>appartient au centre</source>
            <translation>appartient au centre</translation>
        </message>
        <message>
            <source>numero centre</source>
            <translation>numéro du centre</translation>
        </message>
        <message>
            <source>patient</source>
            <translation>patient</translation>
        </message>
        <message>
            <source>numero</source>
            <translation>numéro</translation>
        </message>
        <message>
            <source>status</source>
            <translation>statut</translation>
        </message>
        <message>
            <source>parcours</source>
            <translation>parcours</translation>
        </message>
        <message>
            <source>date de consentement</source>
            <translation>date de consentement</translation>
        </message>
        <message>
            <source>date d'inclusion</source>
            <translation>date d'inclusion</translation>
        </message>
        <message>
            <source>date de fin d'étude</source>
            <translation>date de fin d'étude</translation>
        </message>
        <message>
            <source>motif de fin d'étude</source>
            <translation>motif de fin d'étude</translation>
        </message>
    </context>
    <context>
        <name>PdfReport</name>
        <message>
            <source>Le rapport %1 n'a pas pu être écrit.</source>
            <translation>Le rapport %1 n'a pas pu être écrit.</translation>
        </message>
        <message>
            <source>page %1 sur %2</source>
            <translation>page %1 sur %2</translation>
        </message>
    </context>
    <context>
        <name>PromoteurForm</name>
        <message>
            <source>General</source>
            <translation>Général</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>type</source>
            <translation>type</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>commentaire</translation>
        </message>
        <message>
            <source>Adresse</source>
            <translation>Adresse</translation>
        </message>
        <message>
            <source>region</source>
            <translation>région</translation>
        </message>
        <message>
            <source>rue</source>
            <translation>rue</translation>
        </message>
        <message>
            <source>code_postal</source>
            <translation>code postal</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>ville</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>pays</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>Contact</translation>
        </message>
        <message>
            <source>telephone</source>
            <translation>téléphone</translation>
        </message>
        <message>
            <source>fax</source>
            <translation>fax</translation>
        </message>
        <message>
            <source>email</source>
            <translation>email</translation>
        </message>
        <message>
            <source>website</source>
            <translation>site web</translation>
        </message>
    </context>
    <context>
        <name>ProtocoleForm</name>
        <message>
            <source>identification</source>
            <translation>identification</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>code</source>
            <translation>code</translation>
        </message>
        <message>
            <source>titre</source>
            <translation>titre</translation>
        </message>
        <message>
            <source>n° eudract</source>
            <translation>n° eudract</translation>
        </message>
        <message>
            <source>n° chu</source>
            <translation>n° chu</translation>
        </message>
        <message>
            <source>Caracteristique</source>
            <translation>Caractéristiques</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>état</translation>
        </message>
        <message>
            <source>promoteur</source>
            <translation>promoteur</translation>
        </message>
        <message>
            <source>phase</source>
            <translation>phase</translation>
        </message>
        <message>
            <source>type essaie</source>
            <translation>type d'essai</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>commentaire</translation>
        </message>
        <message>
            <source>Suivi</source>
            <translation>Suivi</translation>
        </message>
        <message>
            <source>duree inclusion</source>
            <translation>durée d'inclusion</translation>
        </message>
        <message>
            <source>duree suivi</source>
            <translation>durée de suivi</translation>
        </message>
        <message>
            <source>duree total</source>
            <translation>durée totale</translation>
        </message>
        <message>
            <source>thématique</source>
            <translation>thématique</translation>
        </message>
        <message>
            <source>lien</source>
            <translation>lien</translation>
        </message>
        <message>
            <source>patients attendus</source>
            <translation>patients attendus</translation>
        </message>
        <message>
            <source>début des inclusions</source>
            <translation>début des inclusions</translation>
        </message>
    </context>
    <context>
        <name>ProtocoleTableWidget</name>
        <message>
            <source>recrutement</source>
            <translation>recrutement</translation>
        </message>
        <message>
            <source>Les inclusions du protocole choisi au fil du temps, centre par centre, face à ce qui était prévu</source>
            <translation>Les inclusions du protocole choisi au fil du temps, centre par centre, face à ce qui était prévu</translation>
        </message>
        <message>
            <source>Choisissez d'abord un protocole dans la liste.</source>
            <translation>Choisissez d'abord un protocole dans la liste.</translation>
        </message>
    </context>
    <context>
        <name>QuestionDialog</name>
        <message>
            <source>Question — %1 — %2 « %3 »</source>
            <translation>Question — %1 — %2 « %3 »</translation>
        </message>
        <message>
            <source>relire</source>
            <translation>relire</translation>
        </message>
        <message>
            <source>Relire la question : les réponses données ailleurs depuis</source>
            <translation>Relire la question : les réponses données ailleurs depuis</translation>
        </message>
        <message>
            <source>Lecture de la question</source>
            <translation>Lecture de la question</translation>
        </message>
        <message>
            <source>La question n'a pas pu être lue : %1</source>
            <translation>La question n'a pas pu être lue : %1</translation>
        </message>
        <message>
            <source>Enregistrement de la question</source>
            <translation>Enregistrement de la question</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</source>
            <translation>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>La fiche a été supprimée entre-temps : rien n'a été enregistré.</source>
            <translation>La fiche a été supprimée entre-temps : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>Rien n'a été enregistré : %1</source>
            <translation>Rien n'a été enregistré : %1</translation>
        </message>
        <message>
            <source>Aucune question sur ce champ.</source>
            <translation>Aucune question sur ce champ.</translation>
        </message>
        <message>
            <source>%1 — posée par %2 le %3</source>
            <translation>%1 — posée par %2 le %3</translation>
        </message>
        <message>
            <source>question</source>
            <translation>question</translation>
        </message>
        <message>
            <source>réponse</source>
            <translation>réponse</translation>
        </message>
        <message>
            <source>fermeture</source>
            <translation>fermeture</translation>
        </message>
        <message>
            <source>réouverture</source>
            <translation>réouverture</translation>
        </message>
        <message>
            <source> (validé)</source>
            <translation> (validé)</translation>
        </message>
        <message>
            <source> (corrigé, à vérifier)</source>
            <translation> (corrigé, à vérifier)</translation>
        </message>
        <message>
            <source>La question à poser sur « %1 »</source>
            <translation>La question à poser sur « %1 »</translation>
        </message>
        <message>
            <source>La réponse, ou ce que dit la fermeture</source>
            <translation>La réponse, ou ce que dit la fermeture</translation>
        </message>
        <message>
            <source>la question</source>
            <translation>la question</translation>
        </message>
        <message>
            <source>Poser la question écrite dans la case</source>
            <translation>Poser la question écrite dans la case</translation>
        </message>
        <message>
            <source>Répondre par ce qui est écrit dans la case</source>
            <translation>Répondre par ce qui est écrit dans la case</translation>
        </message>
        <message>
            <source>Fermer la question : la valeur est corrigée, le champ revient « à faire » pour être vérifié</source>
            <translation>Fermer la question : la valeur est corrigée, le champ revient « à faire » pour être vérifié</translation>
        </message>
        <message>
            <source>Fermer la question : la valeur est juste, le champ devient « valide »</source>
            <translation>Fermer la question : la valeur est juste, le champ devient « valide »</translation>
        </message>
        <message>
            <source>Rouvrir la question</source>
            <translation>Rouvrir la question</translation>
        </message>
    </context>
    <context>
        <name>QuestionTableWidget</name>
        <message>
            <source>ouvrir la fiche</source>
            <translation>ouvrir la fiche</translation>
        </message>
        <message>
            <source>La fiche de la question choisie, au champ en question (%1 ou double-clic)</source>
            <translation>La fiche de la question choisie, au champ en question (%1 ou double-clic)</translation>
        </message>
        <message>
            <source>mes questions</source>
            <translation>mes questions</translation>
        </message>
        <message>
            <source>Les questions que vous avez posées ou auxquelles vous avez écrit</source>
            <translation>Les questions que vous avez posées ou auxquelles vous avez écrit</translation>
        </message>
        <message>
            <source>mes centres</source>
            <translation>mes centres</translation>
        </message>
        <message>
            <source>Les questions sur les centres dont vous êtes du personnel, leurs patients et leur personnel</source>
            <translation>Les questions sur les centres dont vous êtes du personnel, leurs patients et leur personnel</translation>
        </message>
        <message>
            <source>ouvertes seulement</source>
            <translation>ouvertes seulement</translation>
        </message>
        <message>
            <source>Les questions ouvertes ou répondues, pas encore fermées</source>
            <translation>Les questions ouvertes ou répondues, pas encore fermées</translation>
        </message>
        <message>
            <source>n° </source>
            <translation>n° </translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Lecture de la fiche</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Erreur</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être lue.</source>
            <translation>La fiche n'a pas pu être lue.</translation>
        </message>
        <message>
            <source>Cette question n'existe plus.</source>
            <translation>Cette question n'existe plus.</translation>
        </message>
        <message>
            <source>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</source>
            <translation>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</translation>
        </message>
        <message>
            <source>La fiche de cette question (%1 n° %2) n'existe plus : elle a été supprimée.</source>
            <translation>La fiche de cette question (%1 n° %2) n'existe plus : elle a été supprimée.</translation>
        </message>
    </context>
    <context>
        <name>ReconnectNotice</name>
        <message>
            <source>Connexion</source>
            <translation>Connexion</translation>
        </message>
        <message>
            <source>Reconnexion au serveur… (%1 s)
Ce qui a été saisi est gardé.</source>
            <translation>Reconnexion au serveur… (%1 s)
Ce qui a été saisi est gardé.</translation>
        </message>
    </context>
    <context>
        <name>Reconnector</name>
        <message>
            <source>connexion</source>
            <translation>connexion</translation>
        </message>
        <message>
            <source>La connexion au serveur est perdue</source>
            <translation>La connexion au serveur est perdue</translation>
        </message>
        <message>
            <source>Ce qui a été saisi est gardé. Réessayez quand le serveur répond de nouveau.</source>
            <translation>Ce qui a été saisi est gardé. Réessayez quand le serveur répond de nouveau.</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>réessayer</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Reconnexion au serveur</source>
            <translation>Reconnexion au serveur</translation>
        </message>
    </context>
    <context>
        <name>RecordDelete</name>
        <message>
            <source>ses liens n'ont pas pu être lus</source>
            <translation>ses liens n'ont pas pu être lus</translation>
        </message>
        <message>
            <source>promoteur(s)</source>
            <translation>promoteur(s)</translation>
        </message>
        <message>
            <source>protocole(s)</source>
            <translation>protocole(s)</translation>
        </message>
        <message>
            <source>centre(s)</source>
            <translation>centre(s)</translation>
        </message>
        <message>
            <source>patient(s)</source>
            <translation>patient(s)</translation>
        </message>
        <message>
            <source>membre(s) du personnel d'un centre</source>
            <translation>membre(s) du personnel d'un centre</translation>
        </message>
        <message>
            <source>utilisateur(s)</source>
            <translation>utilisateur(s)</translation>
        </message>
        <message>
            <source>%1 %2 : %3%4</source>
            <translation>%1 %2 : %3%4</translation>
        </message>
    </context>
    <context>
        <name>RecordForms</name>
        <message>
            <source>ouvrir la fiche</source>
            <translation>ouvrir la fiche</translation>
        </message>
        <message>
            <source>Le champ « %1 » n'est plus dans cette fiche.</source>
            <translation>Le champ « %1 » n'est plus dans cette fiche.</translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Lecture de la fiche</translation>
        </message>
        <message>
            <source>error</source>
            <translation>error</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être lue.</source>
            <translation>La fiche n'a pas pu être lue.</translation>
        </message>
    </context>
    <context>
        <name>RecordHistoryDialog</name>
        <message>
            <source>exporter</source>
            <translation>Exporter</translation>
        </message>
        <message>
            <source>Aucune modification enregistrée pour cette fiche.</source>
            <translation>Aucune modification enregistrée pour cette fiche.</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>Historique — %1 « %2 »</source>
            <translation>Historique — %1 « %2 »</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>historique</translation>
        </message>
        <message>
            <source>Les fiches liées sont montrées par leur numéro enregistré.</source>
            <translation>Les fiches liées sont montrées par leur numéro enregistré.</translation>
        </message>
        <message>
            <source>Rien n'a été exporté.</source>
            <translation>Rien n'a été exporté.</translation>
        </message>
        <message>
            <source>Enregistrer cet historique dans un fichier CSV (%1)</source>
            <translation>Enregistrer cet historique dans un fichier CSV (%1)</translation>
        </message>
    </context>
    <context>
        <name>RecordNames</name>
        <message>
            <source>n° %1</source>
            <translation>n° %1</translation>
        </message>
    </context>
    <context>
        <name>RecordReviews</name>
        <message>
            <source>Dites pourquoi la fiche est déverrouillée.</source>
            <translation>Dites pourquoi la fiche est déverrouillée.</translation>
        </message>
        <message>
            <source>Seuls les membres du groupe « %1 » peuvent verrouiller ou déverrouiller une fiche.</source>
            <translation>Seuls les membres du groupe « %1 » peuvent verrouiller ou déverrouiller une fiche.</translation>
        </message>
        <message>
            <source>%1 question(s) de la fiche ne sont pas fermées.</source>
            <translation>%1 question(s) de la fiche ne sont pas fermées.</translation>
        </message>
        <message>
            <source>La fiche n'est pas verrouillée.</source>
            <translation>La fiche n'est pas verrouillée.</translation>
        </message>
        <message>
            <source>Ces champs ne sont ni valides ni sans objet : %1.</source>
            <translation>Ces champs ne sont ni valides ni sans objet : %1.</translation>
        </message>
    </context>
    <context>
        <name>RecordSave</name>
        <message>
            <source>La fiche n'a pas d'identifiant.</source>
            <translation>La fiche n'a pas d'identifiant.</translation>
        </message>
    </context>
    <context>
        <name>RecruitmentButton</name>
        <message>
            <source>recrutement</source>
            <translation>recrutement</translation>
        </message>
        <message>
            <source>Le protocole doit d'abord être enregistré, ou choisi.</source>
            <translation>Le protocole doit d'abord être enregistré, ou choisi.</translation>
        </message>
        <message>
            <source>Les inclusions du protocole au fil du temps, centre par centre, face à ce qui était prévu (%1)</source>
            <translation>Les inclusions du protocole au fil du temps, centre par centre, face à ce qui était prévu (%1)</translation>
        </message>
    </context>
    <context>
        <name>RecruitmentView</name>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>ouverture</source>
            <translation>ouverture</translation>
        </message>
        <message>
            <source>prévus</source>
            <translation>prévus</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>inclus</translation>
        </message>
        <message>
            <source>sortis</source>
            <translation>sortis</translation>
        </message>
        <message>
            <source>inclusions par mois</source>
            <translation>inclusions par mois</translation>
        </message>
        <message>
            <source>dernière inclusion</source>
            <translation>dernière inclusion</translation>
        </message>
        <message>
            <source>objectif atteint le</source>
            <translation>objectif atteint le</translation>
        </message>
        <message>
            <source>retard</source>
            <translation>retard</translation>
        </message>
        <message>
            <source>enregistrer le graphique…</source>
            <translation>enregistrer le graphique…</translation>
        </message>
        <message>
            <source>exporter le tableau…</source>
            <translation>exporter le tableau…</translation>
        </message>
        <message>
            <source>rapport PDF…</source>
            <translation>rapport PDF…</translation>
        </message>
        <message>
            <source>fermer</source>
            <translation>fermer</translation>
        </message>
        <message>
            <source>Lecture du recrutement</source>
            <translation>Lecture du recrutement</translation>
        </message>
        <message>
            <source>Le recrutement n'a pas pu être lu : %1</source>
            <translation>Le recrutement n'a pas pu être lu : %1</translation>
        </message>
        <message>
            <source>Recrutement — protocole « %1 »</source>
            <translation>Recrutement — protocole « %1 »</translation>
        </message>
        <message>
            <source>Données du %1</source>
            <translation>Données du %1</translation>
        </message>
        <message>
            <source>%1 : %2 inclus</source>
            <translation>%1 : %2 inclus</translation>
        </message>
        <message>
            <source>%1 — %2 : %3</source>
            <translation>%1 — %2 : %3</translation>
        </message>
        <message>
            <source>total</source>
            <translation>total</translation>
        </message>
        <message>
            <source>en retard</source>
            <translation>en retard</translation>
        </message>
        <message>
            <source>Le fichier %1 n'a pas pu être écrit.</source>
            <translation>Le fichier %1 n'a pas pu être écrit.</translation>
        </message>
        <message>
            <source>Enregistrer le graphique</source>
            <translation>Enregistrer le graphique</translation>
        </message>
        <message>
            <source>recrutement</source>
            <translation>recrutement</translation>
        </message>
        <message>
            <source>Exporter le tableau</source>
            <translation>Exporter le tableau</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>Rapport PDF</source>
            <translation>Rapport PDF</translation>
        </message>
        <message>
            <source>PDF (*.pdf)</source>
            <translation>PDF (*.pdf)</translation>
        </message>
        <message>
            <source>Rien n'est enregistré.</source>
            <translation>Rien n'est enregistré.</translation>
        </message>
        <message>
            <source>Les patients que le centre prévoit d'inclure ; au total, la somme de ceux des centres</source>
            <translation>Les patients que le centre prévoit d'inclure ; au total, la somme de ceux des centres</translation>
        </message>
        <message>
            <source>Les patients attendus pour le protocole, son objectif</source>
            <translation>Les patients attendus pour le protocole, son objectif</translation>
        </message>
        <message>
            <source>Le jour où les prévus du centre, les attendus du protocole, ont été atteints, ou le seront au rythme des inclusions</source>
            <translation>Le jour où les prévus du centre, les attendus du protocole, ont été atteints, ou le seront au rythme des inclusions</translation>
        </message>
        <message>
            <source>Image PNG (*.png)</source>
            <translation>Image PNG (*.png)</translation>
        </message>
        <message>
            <source>Image SVG (*.svg)</source>
            <translation>Image SVG (*.svg)</translation>
        </message>
        <message>
            <source>%1 : %2 inclus sur %3 attendus</source>
            <translation>%1 : %2 inclus sur %3 attendus</translation>
        </message>
        <message>
            <source>attendus</source>
            <translation>attendus</translation>
        </message>
        <message>
            <source>prévus : les patients que chaque centre prévoit d'inclure, et au total leur somme ; attendus : l'objectif de patients du protocole, sur sa période d'inclusion.</source>
            <translation>prévus : les patients que chaque centre prévoit d'inclure, et au total leur somme ; attendus : l'objectif de patients du protocole, sur sa période d'inclusion.</translation>
        </message>
        <message>
            <source>%1 existe déjà. Le remplacer ?</source>
            <translation>%1 existe déjà. Le remplacer ?</translation>
        </message>
        <message>
            <source>Enregistrer le graphique en image PNG ou SVG</source>
            <translation>Enregistrer le graphique en image PNG ou SVG</translation>
        </message>
        <message>
            <source>Exporter le tableau en CSV</source>
            <translation>Exporter le tableau en CSV</translation>
        </message>
        <message>
            <source>Le graphique et le tableau dans un rapport PDF</source>
            <translation>Le graphique et le tableau dans un rapport PDF</translation>
        </message>
        <message>
            <source>Fermer la fenêtre (%1)</source>
            <translation>Fermer la fenêtre (%1)</translation>
        </message>
    </context>
    <context>
        <name>SaveConflictDialog</name>
        <message>
            <source>Modifié par un autre utilisateur</source>
            <translation>Modifié par un autre utilisateur</translation>
        </message>
        <message>
            <source>Un autre utilisateur a supprimé cet enregistrement depuis son ouverture. Vos valeurs peuvent être enregistrées comme un nouvel enregistrement.</source>
            <translation>Un autre utilisateur a supprimé cet enregistrement depuis son ouverture. Vos valeurs peuvent être enregistrées comme un nouvel enregistrement.</translation>
        </message>
        <message>
            <source>Un autre utilisateur a modifié les champs ci-dessous depuis l'ouverture de la fiche, que vous avez modifiés aussi. Ses autres changements sont gardés dans tous les cas.</source>
            <translation>Un autre utilisateur a modifié les champs ci-dessous depuis l'ouverture de la fiche, que vous avez modifiés aussi. Ses autres changements sont gardés dans tous les cas.</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>champ</translation>
        </message>
        <message>
            <source>à l'ouverture</source>
            <translation>à l'ouverture</translation>
        </message>
        <message>
            <source>le sien</source>
            <translation>le sien</translation>
        </message>
        <message>
            <source>le vôtre</source>
            <translation>le vôtre</translation>
        </message>
        <message>
            <source>(supprimé)</source>
            <translation>(supprimé)</translation>
        </message>
        <message>
            <source>enregistrer comme nouveau</source>
            <translation>enregistrer comme nouveau</translation>
        </message>
        <message>
            <source>garder les miennes</source>
            <translation>garder les miennes</translation>
        </message>
        <message>
            <source>prendre les siennes</source>
            <translation>prendre les siennes</translation>
        </message>
        <message>
            <source>revenir à la fiche</source>
            <translation>revenir à la fiche</translation>
        </message>
    </context>
    <context>
        <name>ServerHosts</name>
        <message>
            <source>le serveur n'accepte que des lectures (read_only)</source>
            <translation>le serveur n'accepte que des lectures (read_only)</translation>
        </message>
        <message>
            <source>le nœud n'est pas synchronisé avec le reste de la grappe (wsrep_ready %1, wsrep_cluster_status %2, wsrep_local_state %3)</source>
            <translation>le nœud n'est pas synchronisé avec le reste de la grappe (wsrep_ready %1, wsrep_cluster_status %2, wsrep_local_state %3)</translation>
        </message>
    </context>
    <context>
        <name>ServerRefusal</name>
        <message>
            <source>La fiche est verrouillée : le serveur refuse de la modifier.</source>
            <translation>La fiche est verrouillée : le serveur refuse de la modifier.</translation>
        </message>
        <message>
            <source>Seuls les membres du groupe de verrouillage peuvent verrouiller ou déverrouiller une fiche.</source>
            <translation>Seuls les membres du groupe de verrouillage peuvent verrouiller ou déverrouiller une fiche.</translation>
        </message>
        <message>
            <source>Dites pourquoi la fiche est déverrouillée.</source>
            <translation>Dites pourquoi la fiche est déverrouillée.</translation>
        </message>
        <message>
            <source>La fiche n'est pas verrouillée.</source>
            <translation>La fiche n'est pas verrouillée.</translation>
        </message>
        <message>
            <source>Des questions de la fiche ne sont pas fermées.</source>
            <translation>Des questions de la fiche ne sont pas fermées.</translation>
        </message>
        <message>
            <source>Cette table n'a pas de fiches à vérifier ou à verrouiller.</source>
            <translation>Cette table n'a pas de fiches à vérifier ou à verrouiller.</translation>
        </message>
        <message>
            <source>Le serveur garde l'historique et les numéros des fiches : il refuse de les changer.</source>
            <translation>Le serveur garde l'historique et les numéros des fiches : il refuse de les changer.</translation>
        </message>
        <message>
            <source>La fiche est verrouillée par %1 depuis le %2.</source>
            <translation>La fiche est verrouillée par %1 depuis le %2.</translation>
        </message>
        <message>
            <source>Ces champs ne sont ni valides ni sans objet : %1.</source>
            <translation>Ces champs ne sont ni valides ni sans objet : %1.</translation>
        </message>
    </context>
    <context>
        <name>ServerSettings</name>
        <message>
            <source>Open Sqlite file</source>
            <translation>Ouvrir un fichier SQLite</translation>
        </message>
        <message>
            <source>no SQL driver installed</source>
            <translation>aucun pilote SQL installé</translation>
        </message>
        <message>
            <source>Sqlite Files (*.sqlite)</source>
            <translation>Fichiers SQLite (*.sqlite)</translation>
        </message>
        <message>
            <source>All files (*)</source>
            <translation>Tous les fichiers (*)</translation>
        </message>
        <message>
            <source>server</source>
            <translation>serveur</translation>
        </message>
        <message>
            <source>server driver</source>
            <translation>pilote du serveur</translation>
        </message>
        <message>
            <source>host</source>
            <translation>hôte</translation>
        </message>
        <message>
            <source>database name</source>
            <translation>nom de la base</translation>
        </message>
        <message>
            <source>serveur, serveur:port, ou plusieurs : db1:5432, db2:5432</source>
            <translation>serveur, serveur:port, ou plusieurs : db1:5432, db2:5432</translation>
        </message>
        <message>
            <source>Plusieurs serveurs d'une même base répliquée, séparés par des virgules : Cardine se connecte à celui qui accepte les écritures, et y revient quand la connexion est perdue.</source>
            <translation>Plusieurs serveurs d'une même base répliquée, séparés par des virgules : Cardine se connecte à celui qui accepte les écritures, et y revient quand la connexion est perdue.</translation>
        </message>
        <message>
            <source>non</source>
            <translation>non</translation>
        </message>
        <message>
            <source>exigée (serveur non vérifié)</source>
            <translation>exigée (serveur non vérifié)</translation>
        </message>
        <message>
            <source>vérifiée (certificat et nom du serveur)</source>
            <translation>vérifiée (certificat et nom du serveur)</translation>
        </message>
        <message>
            <source>« exigée » chiffre la connexion mais ne prouve pas qui est le serveur : un autre peut se faire passer pour lui. Seule « vérifiée » le prouve, en refusant un certificat qui n'est pas signé par l'autorité choisie ou qui porte un autre nom.</source>
            <translation>« exigée » chiffre la connexion mais ne prouve pas qui est le serveur : un autre peut se faire passer pour lui. Seule « vérifiée » le prouve, en refusant un certificat qui n'est pas signé par l'autorité choisie ou qui porte un autre nom.</translation>
        </message>
        <message>
            <source>fichier de l'autorité de certification (PEM)</source>
            <translation>fichier de l'autorité de certification (PEM)</translation>
        </message>
        <message>
            <source>Choisir le fichier de l'autorité de certification</source>
            <translation>Choisir le fichier de l'autorité de certification</translation>
        </message>
        <message>
            <source>connexion chiffrée</source>
            <translation>connexion chiffrée</translation>
        </message>
        <message>
            <source>autorité de certification</source>
            <translation>autorité de certification</translation>
        </message>
        <message>
            <source>Certificats (*.pem *.crt)</source>
            <translation>Certificats (*.pem *.crt)</translation>
        </message>
    </context>
    <context>
        <name>SqlFailure</name>
        <message>
            <source>Un autre utilisateur enregistre en même temps : réessayez.</source>
            <translation>Un autre utilisateur enregistre en même temps : réessayez.</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour son champ dans la base.</source>
            <translation>Une valeur est trop grande pour son champ dans la base.</translation>
        </message>
        <message>
            <source>Un lien vers un autre enregistrement est refusé : cet enregistrement n'existe plus, ou d'autres y sont encore liés.</source>
            <translation>Un lien vers un autre enregistrement est refusé : cet enregistrement n'existe plus, ou d'autres y sont encore liés.</translation>
        </message>
        <message>
            <source>La connexion au serveur est perdue.</source>
            <translation>La connexion au serveur est perdue.</translation>
        </message>
        <message>
            <source>Le fichier est en cours d'écriture par un autre programme : réessayez dans un instant.</source>
            <translation>Le fichier est en cours d'écriture par un autre programme : réessayez dans un instant.</translation>
        </message>
        <message>
            <source>La base refuse une valeur : elle existe déjà, ou une règle de la table l'interdit.</source>
            <translation>La base refuse une valeur : elle existe déjà, ou une règle de la table l'interdit.</translation>
        </message>
        <message>
            <source>Le fichier de la base est en lecture seule (fichier, dossier ou disque protégé en écriture) : rien n'a été enregistré.</source>
            <translation>Le fichier de la base est en lecture seule (fichier, dossier ou disque protégé en écriture) : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>Le serveur n'accepte que des lectures : rien n'a été enregistré.</source>
            <translation>Le serveur n'accepte que des lectures : rien n'a été enregistré.</translation>
        </message>
        <message>
            <source>Le disque du fichier de la base est plein : libérez de la place, puis réessayez.</source>
            <translation>Le disque du fichier de la base est plein : libérez de la place, puis réessayez.</translation>
        </message>
        <message>
            <source>Le disque du serveur est plein : prévenez son administrateur.</source>
            <translation>Le disque du serveur est plein : prévenez son administrateur.</translation>
        </message>
        <message>
            <source>Le fichier de la base est endommagé : ne l'utilisez plus et restaurez sa dernière sauvegarde.</source>
            <translation>Le fichier de la base est endommagé : ne l'utilisez plus et restaurez sa dernière sauvegarde.</translation>
        </message>
        <message>
            <source>Le serveur signale des données endommagées : prévenez son administrateur.</source>
            <translation>Le serveur signale des données endommagées : prévenez son administrateur.</translation>
        </message>
        <message>
            <source>Le fichier de la base n'a pas pu être lu ou écrit (disque ou partage réseau indisponible).</source>
            <translation>Le fichier de la base n'a pas pu être lu ou écrit (disque ou partage réseau indisponible).</translation>
        </message>
        <message>
            <source>Le serveur n'a pas pu lire ou écrire ses fichiers : prévenez son administrateur.</source>
            <translation>Le serveur n'a pas pu lire ou écrire ses fichiers : prévenez son administrateur.</translation>
        </message>
        <message>
            <source>Ce compte n'a pas le droit de faire cette modification.</source>
            <translation>Ce compte n'a pas le droit de faire cette modification.</translation>
        </message>
        <message>
            <source>La base refuse cette modification : la fiche est verrouillée ou protégée.</source>
            <translation>La base refuse cette modification : la fiche est verrouillée ou protégée.</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour ce que le serveur reçoit en une fois (max_allowed_packet).</source>
            <translation>Une valeur est trop grande pour ce que le serveur reçoit en une fois (max_allowed_packet).</translation>
        </message>
        <message>
            <source>%1 Mo</source>
            <translation>%1 Mo</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour le serveur, qui ne reçoit pas plus de %1 en une fois (max_allowed_packet) : rien n'en a été enregistré.</source>
            <translation>Une valeur est trop grande pour le serveur, qui ne reçoit pas plus de %1 en une fois (max_allowed_packet) : rien n'en a été enregistré.</translation>
        </message>
    </context>
    <context>
        <name>SqlTableModel</name>
        <message>
            <source>Lecture de la liste</source>
            <translation>Lecture de la liste</translation>
        </message>
        <message>
            <source>1 question ouverte</source>
            <translation>1 question ouverte</translation>
        </message>
        <message>
            <source>%1 questions ouvertes</source>
            <translation>%1 questions ouvertes</translation>
        </message>
    </context>
    <context>
        <name>SqliteFile</name>
        <message>
            <source>Le fichier est ouvert en lecture seule.</source>
            <translation>Le fichier est ouvert en lecture seule.</translation>
        </message>
        <message>
            <source>Le disque du fichier est en lecture seule.</source>
            <translation>Le disque du fichier est en lecture seule.</translation>
        </message>
        <message>
            <source>Le fichier est protégé en écriture.</source>
            <translation>Le fichier est protégé en écriture.</translation>
        </message>
        <message>
            <source>Le dossier du fichier est protégé en écriture : aucun enregistrement n'y est possible.</source>
            <translation>Le dossier du fichier est protégé en écriture : aucun enregistrement n'y est possible.</translation>
        </message>
        <message>
            <source>L'enregistrement écrit ne se relit pas dans le fichier.</source>
            <translation>L'enregistrement écrit ne se relit pas dans le fichier.</translation>
        </message>
    </context>
    <context>
        <name>Startup</name>
        <message>
            <source>Utilisateur</source>
            <translation>Utilisateur</translation>
        </message>
    </context>
    <context>
        <name>TableTitles</name>
        <message>
            <source>promoteurs</source>
            <translation>promoteurs</translation>
        </message>
        <message>
            <source>protocoles</source>
            <translation>protocoles</translation>
        </message>
        <message>
            <source>centres</source>
            <translation>centres</translation>
        </message>
        <message>
            <source>patients</source>
            <translation>patients</translation>
        </message>
        <message>
            <source>annuaires</source>
            <translation>annuaire</translation>
        </message>
        <message>
            <source>annuaires_centres</source>
            <translation>personnel des centres</translation>
        </message>
        <message>
            <source>etablissements</source>
            <translation>établissements</translation>
        </message>
        <message>
            <source>utilisateurs</source>
            <translation>utilisateurs</translation>
        </message>
        <message>
            <source>promoteur_types</source>
            <translation>types de promoteur</translation>
        </message>
        <message>
            <source>phases</source>
            <translation>phases</translation>
        </message>
        <message>
            <source>type_essaies</source>
            <translation>types d'essai</translation>
        </message>
        <message>
            <source>reseaux</source>
            <translation>réseaux</translation>
        </message>
        <message>
            <source>thematiques</source>
            <translation>thématiques</translation>
        </message>
        <message>
            <source>type de promoteur</source>
            <translation>type de promoteur</translation>
        </message>
        <message>
            <source>phase</source>
            <translation>phase</translation>
        </message>
        <message>
            <source>type d'essai</source>
            <translation>type d'essai</translation>
        </message>
        <message>
            <source>réseau</source>
            <translation>réseau</translation>
        </message>
        <message>
            <source>thématique</source>
            <translation>thématique</translation>
        </message>
        <message>
            <source>id</source>
            <translation>id</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>prenom</source>
            <translation>prénom</translation>
        </message>
        <message>
            <source>type</source>
            <translation>type</translation>
        </message>
        <message>
            <source>region</source>
            <translation>région</translation>
        </message>
        <message>
            <source>rue</source>
            <translation>rue</translation>
        </message>
        <message>
            <source>code_postal</source>
            <translation>code postal</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>ville</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>pays</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>adresse</translation>
        </message>
        <message>
            <source>telephone</source>
            <translation>téléphone</translation>
        </message>
        <message>
            <source>fax</source>
            <translation>fax</translation>
        </message>
        <message>
            <source>email</source>
            <translation>email</translation>
        </message>
        <message>
            <source>website</source>
            <translation>site web</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>état</translation>
        </message>
        <message>
            <source>titre</source>
            <translation>titre</translation>
        </message>
        <message>
            <source>code</source>
            <translation>code</translation>
        </message>
        <message>
            <source>Promoteur</source>
            <translation>promoteur</translation>
        </message>
        <message>
            <source>Phase</source>
            <translation>phase</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>type</translation>
        </message>
        <message>
            <source>numero_eudract</source>
            <translation>n° eudract</translation>
        </message>
        <message>
            <source>numero_chu</source>
            <translation>n° chu</translation>
        </message>
        <message>
            <source>thematique</source>
            <translation>thématique</translation>
        </message>
        <message>
            <source>lien</source>
            <translation>lien</translation>
        </message>
        <message>
            <source>duree_total</source>
            <translation>durée totale</translation>
        </message>
        <message>
            <source>prevus</source>
            <translation>prévus</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>inclus</translation>
        </message>
        <message>
            <source>numero</source>
            <translation>numéro</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocole</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>établissement</translation>
        </message>
        <message>
            <source>nb_patient_prevu</source>
            <translation>patients prévus</translation>
        </message>
        <message>
            <source>objectif</source>
            <translation>objectif</translation>
        </message>
        <message>
            <source>date_ouverture</source>
            <translation>date d'ouverture</translation>
        </message>
        <message>
            <source>date_reelle_fermeture</source>
            <translation>date de fermeture</translation>
        </message>
        <message>
            <source>status</source>
            <translation>statut</translation>
        </message>
        <message>
            <source>cnu</source>
            <translation>cnu</translation>
        </message>
        <message>
            <source>promoteur</source>
            <translation>promoteur</translation>
        </message>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>patient</source>
            <translation>patient</translation>
        </message>
        <message>
            <source>personne</source>
            <translation>personne</translation>
        </message>
        <message>
            <source>membre du personnel</source>
            <translation>membre du personnel</translation>
        </message>
        <message>
            <source>établissement</source>
            <translation>établissement</translation>
        </message>
        <message>
            <source>utilisateur</source>
            <translation>utilisateur</translation>
        </message>
        <message>
            <source>statuts_patient</source>
            <translation>statuts_patient</translation>
        </message>
        <message>
            <source>statut de patient</source>
            <translation>statut de patient</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>fiche</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>champ</translation>
        </message>
        <message>
            <source>statut</source>
            <translation>statut</translation>
        </message>
        <message>
            <source>age_jours</source>
            <translation>âge (jours)</translation>
        </message>
        <message>
            <source>posee_par</source>
            <translation>posée par</translation>
        </message>
        <message>
            <source>derniere_activite</source>
            <translation>dernière activité</translation>
        </message>
        <message>
            <source>attendus</source>
            <translation>attendus</translation>
        </message>
    </context>
    <context>
        <name>TextEditor</name>
        <message>
            <source>...</source>
            <translation>...</translation>
        </message>
        <message>
            <source>Commentaire</source>
            <translation>Commentaire</translation>
        </message>
        <message>
            <source>G</source>
            <translation>G</translation>
        </message>
        <message>
            <source>I</source>
            <translation>I</translation>
        </message>
        <message>
            <source>S</source>
            <translation>S</translation>
        </message>
        <message>
            <source>•</source>
            <translation>•</translation>
        </message>
        <message>
            <source>Lien</source>
            <translation>Lien</translation>
        </message>
        <message>
            <source>Adresse du lien (http, https ou mailto), vide pour l'ôter :</source>
            <translation>Adresse du lien (http, https ou mailto), vide pour l'ôter :</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse http, https ou mailto.</source>
            <translation>« %1 » n'est pas une adresse http, https ou mailto.</translation>
        </message>
        <message>
            <source>Gras (%1)</source>
            <translation>Gras (%1)</translation>
        </message>
        <message>
            <source>Italique (%1)</source>
            <translation>Italique (%1)</translation>
        </message>
        <message>
            <source>Souligné (%1)</source>
            <translation>Souligné (%1)</translation>
        </message>
        <message>
            <source>Liste à puces (%1)</source>
            <translation>Liste à puces (%1)</translation>
        </message>
        <message>
            <source>Lien sur la sélection (%1)</source>
            <translation>Lien sur la sélection (%1)</translation>
        </message>
        <message>
            <source>Aligner à gauche</source>
            <translation>Aligner à gauche</translation>
        </message>
        <message>
            <source>Aligner à droite</source>
            <translation>Aligner à droite</translation>
        </message>
        <message>
            <source>Centrer</source>
            <translation>Centrer</translation>
        </message>
        <message>
            <source>Justifier</source>
            <translation>Justifier</translation>
        </message>
        <message>
            <source>Ce commentaire est très long : il est montré en texte brut, sans mise en forme.</source>
            <translation>Ce commentaire est très long : il est montré en texte brut, sans mise en forme.</translation>
        </message>
        <message>
            <source>Une de ses lignes dépasse %1 caractères : il ne peut pas être modifié ici, et ses longues lignes sont coupées à l'affichage.</source>
            <translation>Une de ses lignes dépasse %1 caractères : il ne peut pas être modifié ici, et ses longues lignes sont coupées à l'affichage.</translation>
        </message>
    </context>
    <context>
        <name>ThematiqueDialog</name>
        <message>
            <source>Choisir les thématiques</source>
            <translation>Choisir les thématiques</translation>
        </message>
        <message>
            <source>Cochez les thématiques du protocole (%1 coche ou décoche la ligne choisie).</source>
            <translation>Cochez les thématiques du protocole (%1 coche ou décoche la ligne choisie).</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>cnu</source>
            <translation>cnu</translation>
        </message>
        <message>
            <source>absente de la table</source>
            <translation>absente de la table</translation>
        </message>
        <message>
            <source>Cette thématique n'est plus dans la table des thématiques : décochez-la pour l'enlever du protocole.</source>
            <translation>Cette thématique n'est plus dans la table des thématiques : décochez-la pour l'enlever du protocole.</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Garder les thématiques cochées (%1)</source>
            <translation>Garder les thématiques cochées (%1)</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Laisser les thématiques telles qu'elles étaient (%1)</source>
            <translation>Laisser les thématiques telles qu'elles étaient (%1)</translation>
        </message>
    </context>
    <context>
        <name>ThematiqueFieldWidget</name>
        <message>
            <source>Choisir les thématiques dans la liste</source>
            <translation>Choisir les thématiques dans la liste</translation>
        </message>
        <message>
            <source>Lecture des thématiques</source>
            <translation>Lecture des thématiques</translation>
        </message>
        <message>
            <source>Thématiques</source>
            <translation>Thématiques</translation>
        </message>
        <message>
            <source>Les thématiques n'ont pas pu être lues.</source>
            <translation>Les thématiques n'ont pas pu être lues.</translation>
        </message>
    </context>
    <context>
        <name>TrailValues</name>
        <message>
            <source>#%1 (inconnu)</source>
            <translation>#%1 (inconnu)</translation>
        </message>
        <message>
            <source>oui</source>
            <translation>oui</translation>
        </message>
        <message>
            <source>non</source>
            <translation>non</translation>
        </message>
    </context>
    <context>
        <name>UserDirectory</name>
        <message>
            <source>Les suivis et l'historique seront enregistrés sous le nom « %1 » et l'utilisateur %2.</source>
            <translation>Les suivis et l'historique seront enregistrés sous le nom « %1 » et l'utilisateur %2.</translation>
        </message>
        <message>
            <source>Les utilisateurs n'ont pas pu être lus (%1).</source>
            <translation>Les utilisateurs n'ont pas pu être lus (%1).</translation>
        </message>
        <message>
            <source>Aucun utilisateur ne porte le nom « %1 », et ce compte ne peut pas en créer (%2).</source>
            <translation>Aucun utilisateur ne porte le nom « %1 », et ce compte ne peut pas en créer (%2).</translation>
        </message>
    </context>
    <context>
        <name>UserManager</name>
        <message>
            <source>Form</source>
            <translation>Fiche</translation>
        </message>
        <message>
            <source>Vous êtes</source>
            <translation>Vous êtes</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>nom</translation>
        </message>
        <message>
            <source>groupes</source>
            <translation>groupes</translation>
        </message>
        <message>
            <source>suivi</source>
            <translation>suivi</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>id</source>
            <translation>nombre</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>réessayer</translation>
        </message>
        <message>
            <source>Votre page n'a pas pu être lue : %1</source>
            <translation>Votre page n'a pas pu être lue : %1</translation>
        </message>
        <message>
            <source>Lecture de votre page</source>
            <translation>Lecture de votre page</translation>
        </message>
        <message>
            <source>vos tâches</source>
            <translation>vos tâches</translation>
        </message>
        <message>
            <source>Les fiches que vous suivez dont des champs sont en erreur ou à faire</source>
            <translation>Les fiches que vous suivez dont des champs sont en erreur ou à faire</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>fiche</translation>
        </message>
        <message>
            <source>en erreur</source>
            <translation>en erreur</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>à faire</translation>
        </message>
        <message>
            <source>Les questions non fermées que vous avez posées, et celles sur les fiches de vos centres (le centre, ses patients, son personnel), chacune comptée une fois</source>
            <translation>Les questions non fermées que vous avez posées, et celles sur les fiches de vos centres (le centre, ses patients, son personnel), chacune comptée une fois</translation>
        </message>
        <message>
            <source>questions</source>
            <translation>questions</translation>
        </message>
        <message>
            <source>questions ouvertes</source>
            <translation>questions ouvertes</translation>
        </message>
        <message>
            <source>0</source>
            <translation>0</translation>
        </message>
        <message>
            <source>répondues</source>
            <translation>répondues</translation>
        </message>
        <message>
            <source>Les groupes du serveur dont votre compte est membre</source>
            <translation>Les groupes du serveur dont votre compte est membre</translation>
        </message>
        <message>
            <source>utilisateur local</source>
            <translation>utilisateur local</translation>
        </message>
    </context>
    <context>
        <name>WaitNotice</name>
        <message>
            <source>annuler</source>
            <translation>annuler</translation>
        </message>
    </context>
    <context>
        <name>WindowWork</name>
        <message>
            <source>Attente du serveur</source>
            <translation>Attente du serveur</translation>
        </message>
        <message>
            <source>ne plus attendre</source>
            <translation>ne plus attendre</translation>
        </message>
        <message>
            <source>%1… (%2 s)
Ce qui a été saisi est gardé.</source>
            <translation>%1… (%2 s)
Ce qui a été saisi est gardé.</translation>
        </message>
        <message>
            <source>%1 : abandon… (%2 s)
Ce qui a été saisi est gardé.</source>
            <translation>%1 : abandon… (%2 s)
Ce qui a été saisi est gardé.</translation>
        </message>
    </context>
    <context>
        <name>openOrTell</name>
        <message>
            <source>Ouverture impossible</source>
            <translation>Ouverture impossible</translation>
        </message>
    </context>
</TS>
