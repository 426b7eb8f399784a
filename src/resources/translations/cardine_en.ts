<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
    <context>
        <name>AbstractFieldWidget</name>
        <message>
            <source>Lecture des choix</source>
            <translation>Reading the choices</translation>
        </message>
    </context>
    <context>
        <name>AbstractForm</name>
        <message>
            <source>title</source>
            <translation>Record</translation>
        </message>
    </context>
    <context>
        <name>AbstractFormTableWidget</name>
        <message>
            <source>Form</source>
            <translation>Form</translation>
        </message>
        <message>
            <source>Titre</source>
            <translation>Title</translation>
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
            <translation>follow</translation>
        </message>
        <message>
            <source>tag-</source>
            <translation>unfollow</translation>
        </message>
        <message>
            <source>R</source>
            <translation>R</translation>
        </message>
        <message>
            <source>exporter</source>
            <translation>export</translation>
        </message>
        <message>
            <source>Enregistrer les lignes affichées dans un fichier CSV</source>
            <translation>Save the rows shown to a CSV file</translation>
        </message>
        <message>
            <source>filtrer la liste</source>
            <translation>filter the list</translation>
        </message>
        <message>
            <source>expression régulière</source>
            <translation>regular expression</translation>
        </message>
        <message>
            <source>Le texte cherché est une expression régulière plutôt qu'un texte à trouver tel quel</source>
            <translation>The text searched for is a regular expression rather than text to find as typed</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>retry</translation>
        </message>
        <message>
            <source>Ajouter</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Modifier (%1 ou double-clic)</source>
            <translation>Edit (%1 or double-click)</translation>
        </message>
        <message>
            <source>Supprimer</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Recharger</source>
            <translation>Reload</translation>
        </message>
        <message>
            <source>Chercher</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>Suivre</source>
            <translation>Follow</translation>
        </message>
        <message>
            <source>Ne plus suivre</source>
            <translation>Unfollow</translation>
        </message>
        <message>
            <source>toutes les colonnes</source>
            <translation>all columns</translation>
        </message>
        <message>
            <source>modifier</source>
            <translation>edit</translation>
        </message>
        <message>
            <source>Cet enregistrement n'existe plus : un autre utilisateur l'a supprimé.</source>
            <translation>This record no longer exists: another user deleted it.</translation>
        </message>
        <message>
            <source>La liste n'a pas pu être lue.
%1</source>
            <translation>The list could not be read.
%1</translation>
        </message>
        <message>
            <source>n° %1</source>
            <translation>no. %1</translation>
        </message>
        <message>
            <source>« %1 »</source>
            <translation>“%1”</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>supprimer</source>
            <translation>delete</translation>
        </message>
        <message>
            <source>Suppression impossible : d'autres enregistrements y sont liés.</source>
            <translation>Cannot delete: other records are linked to it.</translation>
        </message>
        <message>
            <source>

Rattachez-les ailleurs ou supprimez-les d'abord.</source>
            <translation>

Link them elsewhere or delete them first.</translation>
        </message>
        <message>
            <source>Supprimer cet enregistrement ?</source>
            <translation>Delete this record?</translation>
        </message>
        <message>
            <source>Supprimer ces %1 enregistrements ?</source>
            <translation>Delete these %1 records?</translation>
        </message>
        <message>
            <source>

Les états de leurs champs et leurs suivis sont supprimés avec eux.</source>
            <translation>

Their field states and follow-ups are deleted with them.</translation>
        </message>
        <message>
            <source>La suppression a échoué ; rien n'a été supprimé.</source>
            <translation>The deletion failed; nothing was deleted.</translation>
        </message>
        <message>
            <source>Le suivi n'a pas pu être ajouté.</source>
            <translation>The follow-up could not be added.</translation>
        </message>
        <message>
            <source>Le suivi n'a pas pu être retiré.</source>
            <translation>The follow-up could not be removed.</translation>
        </message>
        <message>
            <source>CSV, séparateur « ; » (*.csv)</source>
            <translation>CSV, separator “;” (*.csv)</translation>
        </message>
        <message>
            <source>CSV, séparateur « , » (*.csv)</source>
            <translation>CSV, separator “,” (*.csv)</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>history</translation>
        </message>
        <message>
            <source>Enregistrer l'historique de toutes les fiches de la liste, supprimées comprises, dans un fichier CSV</source>
            <translation>Save the history of every record of the list, deleted ones included, to a CSV file</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>%1 a été supprimé par un autre utilisateur.</source>
            <translation>%1 was deleted by another user.</translation>
        </message>
        <message>
            <source>%1 ont été supprimés par un autre utilisateur.</source>
            <translation>%1 were deleted by another user.</translation>
        </message>
        <message>
            <source>supprimé</source>
            <translation>deleted</translation>
        </message>
        <message>
            <source>Rien n'a été enregistré pour eux ; la liste ne les montre plus.</source>
            <translation>Nothing was written for them; the list no longer shows them.</translation>
        </message>
        <message>
            <source>ne plus suivre</source>
            <translation>unfollow</translation>
        </message>
        <message>
            <source>Vous ne suiviez déjà plus %1 : rien n'a été enregistré.</source>
            <translation>You were no longer following %1: nothing was written.</translation>
        </message>
        <message>
            <source>Lecture des fiches</source>
            <translation>Reading the records</translation>
        </message>
        <message>
            <source>Suppression</source>
            <translation>Deleting</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été supprimé.</source>
            <translation>You stopped waiting for the server: nothing was deleted.</translation>
        </message>
        <message>
            <source>Suivi</source>
            <translation>Following</translation>
        </message>
        <message>
            <source>Fin du suivi</source>
            <translation>Unfollowing</translation>
        </message>
        <message>
            <source>%1 : %2 Rien n'a été supprimé.</source>
            <translation>%1: %2 Nothing was deleted.</translation>
        </message>
        <message>
            <source>Lecture de la liste en cours</source>
            <translation>Reading the list</translation>
        </message>
        <message>
            <source>lecture…</source>
            <translation>reading…</translation>
        </message>
        <message>
            <source>%1 / %2 lues…</source>
            <translation>%1 / %2 read…</translation>
        </message>
        <message>
            <source>%1 lues…</source>
            <translation>%1 read…</translation>
        </message>
        <message>
            <source>(tri et filtre sur les lignes déjà lues)</source>
            <translation>(sorted and filtered among the rows read so far)</translation>
        </message>
        <message>
            <source>(filtre sur les lignes déjà lues)</source>
            <translation>(filtered among the rows read so far)</translation>
        </message>
        <message>
            <source>(tri sur les lignes déjà lues)</source>
            <translation>(sorted among the rows read so far)</translation>
        </message>
        <message>
            <source>— le serveur ne répond pas depuis %1 s</source>
            <translation>— the server has not answered for %1 s</translation>
        </message>
        <message>
            <source>la liste n'a pas pu être lue</source>
            <translation>the list could not be read</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>cancel</translation>
        </message>
        <message>
            <source>%1 lignes lues</source>
            <translation>%1 rows read</translation>
        </message>
        <message>
            <source>La liste est en cours de lecture : %1. Le serveur ne répond pas depuis %2 s.</source>
            <translation>The list is being read: %1. The server has not answered for %2 s.</translation>
        </message>
        <message>
            <source>La liste est en cours de lecture : %1.</source>
            <translation>The list is being read: %1.</translation>
        </message>
        <message>
            <source>La liste est en cours de tri ou de filtre.</source>
            <translation>The list is being sorted or filtered.</translation>
        </message>
        <message>
            <source>La liste n'a pas pu être lue en entier : rien n'a été exporté.</source>
            <translation>The list could not be read whole: nothing was exported.</translation>
        </message>
        <message>
            <source>la suppression</source>
            <translation>the deletion</translation>
        </message>
        <message>
            <source>suivre</source>
            <translation>follow</translation>
        </message>
        <message>
            <source>le suivi</source>
            <translation>the follow-up</translation>
        </message>
        <message>
            <source>la fin du suivi</source>
            <translation>the end of the follow-up</translation>
        </message>
        <message>
            <source>Rien n'a été exporté.</source>
            <translation>Nothing was exported.</translation>
        </message>
        <message>
            <source>Le serveur n'a pas répondu à temps : rien n'a été supprimé.</source>
            <translation>The server did not answer in time: nothing was deleted.</translation>
        </message>
    </context>
    <context>
        <name>AnnuaireForm</name>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>prenom</source>
            <translation>first name</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>address</translation>
        </message>
        <message>
            <source>code postal</source>
            <translation>postcode</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>city</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>country</translation>
        </message>
        <message>
            <source>telephone principal</source>
            <translation>main phone</translation>
        </message>
        <message>
            <source>telephone secondaire</source>
            <translation>second phone</translation>
        </message>
        <message>
            <source>numero de poste</source>
            <translation>extension</translation>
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
            <translation>The history could not be read: %1</translation>
        </message>
        <message>
            <source>utilisateur %1</source>
            <translation>user %1</translation>
        </message>
        <message>
            <source>création</source>
            <translation>creation</translation>
        </message>
        <message>
            <source>modification</source>
            <translation>change</translation>
        </message>
        <message>
            <source>état</source>
            <translation>state</translation>
        </message>
        <message>
            <source>suppression</source>
            <translation>deletion</translation>
        </message>
        <message>
            <source>suivi ajouté</source>
            <translation>followed</translation>
        </message>
        <message>
            <source>suivi retiré</source>
            <translation>no longer followed</translation>
        </message>
        <message>
            <source>date</source>
            <translation>date</translation>
        </message>
        <message>
            <source>utilisateur</source>
            <translation>user</translation>
        </message>
        <message>
            <source>n°</source>
            <translation>no.</translation>
        </message>
        <message>
            <source>action</source>
            <translation>action</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>field</translation>
        </message>
        <message>
            <source>ancienne valeur</source>
            <translation>old value</translation>
        </message>
        <message>
            <source>nouvelle valeur</source>
            <translation>new value</translation>
        </message>
        <message>
            <source>ancien état</source>
            <translation>old state</translation>
        </message>
        <message>
            <source>nouvel état</source>
            <translation>new state</translation>
        </message>
        <message>
            <source>Lecture de l'historique</source>
            <translation>Reading the history</translation>
        </message>
        <message>
            <source>question posée</source>
            <translation>question asked</translation>
        </message>
        <message>
            <source>réponse</source>
            <translation>answer</translation>
        </message>
        <message>
            <source>question fermée</source>
            <translation>question closed</translation>
        </message>
        <message>
            <source>question rouverte</source>
            <translation>question reopened</translation>
        </message>
        <message>
            <source>vérifiée</source>
            <translation>verified</translation>
        </message>
        <message>
            <source>vérification retirée</source>
            <translation>verification withdrawn</translation>
        </message>
        <message>
            <source>verrouillée</source>
            <translation>locked</translation>
        </message>
        <message>
            <source>déverrouillée</source>
            <translation>unlocked</translation>
        </message>
        <message>
            <source>Les noms des fiches liées n'ont pas pu être lus : %1</source>
            <translation>The names of the linked records could not be read: %1</translation>
        </message>
        <message>
            <source>valeur enregistrée : %1</source>
            <translation>stored value: %1</translation>
        </message>
        <message>
            <source>ancienne valeur enregistrée</source>
            <translation>old stored value</translation>
        </message>
        <message>
            <source>nouvelle valeur enregistrée</source>
            <translation>new stored value</translation>
        </message>
    </context>
    <context>
        <name>CentreAnnuaireForm</name>
        <message>
            <source>numero du centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>intervenant</source>
            <translation>person</translation>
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
            <translation>number</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>status</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocol</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>establishment</translation>
        </message>
        <message>
            <source>reseau</source>
            <translation>network</translation>
        </message>
        <message>
            <source>patients prévus</source>
            <translation>planned patients</translation>
        </message>
        <message>
            <source>date</source>
            <translation>date</translation>
        </message>
        <message>
            <source>date signature</source>
            <translation>signature date</translation>
        </message>
        <message>
            <source>date selection</source>
            <translation>selection date</translation>
        </message>
        <message>
            <source>date ouverture</source>
            <translation>opening date</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>comment</translation>
        </message>
        <message>
            <source>date de fermeture</source>
            <translation>closing date</translation>
        </message>
    </context>
    <context>
        <name>CentreRowsTableWidget</name>
        <message>
            <source>Enregistrez d'abord le centre</source>
            <translation>Save the centre first</translation>
        </message>
    </context>
    <context>
        <name>CentreTableWidget</name>
        <message>
            <source>atteint</source>
            <translation>reached</translation>
        </message>
    </context>
    <context>
        <name>ChartPainter</name>
        <message>
            <source>Le fichier %1 n'a pas pu être écrit.</source>
            <translation>The file %1 could not be written.</translation>
        </message>
    </context>
    <context>
        <name>ClonedConnection</name>
        <message>
            <source>Aucune connexion ouverte dont la liste puisse reprendre les réglages.</source>
            <translation>No open connection whose settings the list could take.</translation>
        </message>
    </context>
    <context>
        <name>CommentFieldWidget</name>
        <message>
            <source>comment</source>
            <translation>comment</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Commentaire</source>
            <translation>Comment</translation>
        </message>
        <message>
            <source>Garder le commentaire écrit (%1)</source>
            <translation>Keep the comment as written (%1)</translation>
        </message>
        <message>
            <source>Laisser le commentaire tel qu'il était (%1)</source>
            <translation>Leave the comment as it was (%1)</translation>
        </message>
    </context>
    <context>
        <name>CommitSettlement</name>
        <message>
            <source>Le serveur n'a pas confirmé l'enregistrement : attente de sa réponse</source>
            <translation>The server has not confirmed the save: waiting for its answer</translation>
        </message>
        <message>
            <source>le serveur ne dit pas ce qu'il a fait de l'enregistrement</source>
            <translation>the server does not say what became of the save</translation>
        </message>
        <message>
            <source>Le serveur n'a pas confirmé %1 : il peut encore l'enregistrer. Rien ne sera envoyé de nouveau pour cette fiche tant qu'il n'aura pas répondu ; ce qui a été saisi reste affiché.</source>
            <translation>The server has not confirmed %1: it may still store it. Nothing more is sent for this record until it has answered; what was typed stays on screen.</translation>
        </message>
    </context>
    <context>
        <name>ConnectOptions</name>
        <message>
            <source>Le fichier de l'autorité de certification « %1 » ne peut pas être lu.</source>
            <translation>The certificate authority file “%1” cannot be read.</translation>
        </message>
        <message>
            <source>Le chemin du fichier de l'autorité de certification ne peut pas contenir « ; ».</source>
            <translation>The path of the certificate authority file cannot contain “;”.</translation>
        </message>
    </context>
    <context>
        <name>ConnectionSetup</name>
        <message>
            <source>Le nom du serveur ne correspond pas à son certificat : la connexion est refusée.</source>
            <translation>The server's name does not match its certificate: the connection is refused.</translation>
        </message>
        <message>
            <source>Le certificat du serveur n'est pas signé par l'autorité choisie : la connexion est refusée.</source>
            <translation>The server's certificate is not signed by the chosen authority: the connection is refused.</translation>
        </message>
        <message>
            <source>Le serveur ne chiffre pas la connexion : elle est refusée.</source>
            <translation>The server does not encrypt the connection: it is refused.</translation>
        </message>
        <message>
            <source>Connexion au serveur non chiffrée</source>
            <translation>Connection to the server not encrypted</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur vérifié</source>
            <translation>Encrypted connection, server certificate verified</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur non vérifié</source>
            <translation>Encrypted connection, server certificate not verified</translation>
        </message>
        <message>
            <source>Connexion chiffrée, certificat du serveur signé par l'autorité choisie (son nom n'est pas vérifié)</source>
            <translation>Encrypted connection, server certificate signed by the chosen authority (its name is not checked)</translation>
        </message>
    </context>
    <context>
        <name>CsvExport</name>
        <message>
            <source>Aucune liste à exporter.</source>
            <translation>No list to export.</translation>
        </message>
        <message>
            <source>« %1 » ne peut pas séparer les champs.</source>
            <translation>“%1” cannot separate fields.</translation>
        </message>
        <message>
            <source>Impossible d'écrire « %1 » : %2</source>
            <translation>Cannot write “%1”: %2</translation>
        </message>
    </context>
    <context>
        <name>DateFieldWidget</name>
        <message>
            <source>effacer la date</source>
            <translation>clear the date</translation>
        </message>
        <message>
            <source>Une date, par exemple %1 ou %2 ; Alt+Bas ouvre le calendrier</source>
            <translation>A date, for example %1 or %2; Alt+Down opens the calendar</translation>
        </message>
        <message>
            <source>choisir la date dans le calendrier (Alt+Bas)</source>
            <translation>pick the date in the calendar (Alt+Down)</translation>
        </message>
        <message>
            <source>la base contient « %1 », qui n'est pas une date : la valeur reste telle quelle tant qu'une date ne la remplace pas</source>
            <translation>the database holds “%1”, which is not a date: the value stays as it is until a date replaces it</translation>
        </message>
        <message>
            <source>la date %1 n'existe pas</source>
            <translation>the date %1 does not exist</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une date ; elle s'écrit par exemple %2 ou %3</source>
            <translation>“%1” is not a date; write it for example as %2 or %3</translation>
        </message>
    </context>
    <context>
        <name>EtablissementForm</name>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>address</translation>
        </message>
    </context>
    <context>
        <name>FieldListWidget</name>
        <message>
            <source>à faire</source>
            <translation>to do</translation>
        </message>
        <message>
            <source>tous</source>
            <translation>all</translation>
        </message>
        <message>
            <source>valide</source>
            <translation>valid</translation>
        </message>
        <message>
            <source>erreur</source>
            <translation>error</translation>
        </message>
        <message>
            <source>la valeur %1 dépasse ce que la base accepte</source>
            <translation>the value %1 exceeds what the database accepts</translation>
        </message>
        <message>
            <source>« %1 » : %2</source>
            <translation>“%1”: %2</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>cannot save...</source>
            <translation>Cannot save…</translation>
        </message>
        <message>
            <source> (état)</source>
            <translation> (state)</translation>
        </message>
        <message>
            <source>%1 — %2, %3</source>
            <translation>%1 — %2, %3</translation>
        </message>
        <message>
            <source>Enregistrement de la fiche</source>
            <translation>Saving the record</translation>
        </message>
        <message>
            <source>enregistrer</source>
            <translation>save</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré. Ce qui a été saisi est gardé.</source>
            <translation>You stopped waiting for the server: nothing was saved. What you typed is kept.</translation>
        </message>
        <message>
            <source>le serveur ne répond plus</source>
            <translation>the server no longer answers</translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Reading the record</translation>
        </message>
        <message>
            <source>Les états des champs n'ont pas pu être lus : %1</source>
            <translation>The field states could not be read: %1</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être relue : %1</source>
            <translation>The record could not be read again: %1</translation>
        </message>
        <message>
            <source> ; </source>
            <translation>; </translation>
        </message>
        <message>
            <source>%1 — %2 « %3 »</source>
            <translation>%1 — %2 “%3”</translation>
        </message>
        <message>
            <source>%1 — %2 (nouveau)</source>
            <translation>%1 — %2 (new)</translation>
        </message>
        <message>
            <source>marquer vérifiée</source>
            <translation>mark verified</translation>
        </message>
        <message>
            <source>déverrouiller</source>
            <translation>unlock</translation>
        </message>
        <message>
            <source>Pourquoi la fiche est-elle déverrouillée ?</source>
            <translation>Why is the record unlocked?</translation>
        </message>
        <message>
            <source>Voir la question (%1)…</source>
            <translation>See the question (%1)…</translation>
        </message>
        <message>
            <source>Question sur ce champ…</source>
            <translation>Question on this field…</translation>
        </message>
        <message>
            <source> Rien n'a été enregistré ; ce qui a été saisi reste affiché.</source>
            <translation> Nothing was saved; what was typed is still shown.</translation>
        </message>
        <message>
            <source>Les questions et le verrou de la fiche n'ont pas pu être lus : %1</source>
            <translation>The record's questions and lock could not be read: %1</translation>
        </message>
        <message>
            <source>Fiche vérifiée par %1 le %2.</source>
            <translation>Record verified by %1 on %2.</translation>
        </message>
        <message>
            <source>verrouiller</source>
            <translation>lock</translation>
        </message>
        <message>
            <source>Déverrouiller la fiche, en disant pourquoi</source>
            <translation>Unlock the record, saying why</translation>
        </message>
        <message>
            <source>Verrouiller la fiche : plus aucune modification jusqu'au déverrouillage</source>
            <translation>Lock the record: no more changes until it is unlocked</translation>
        </message>
        <message>
            <source>Question %1</source>
            <translation>Question %1</translation>
        </message>
        <message>
            <source> — %1, %2 : %3</source>
            <translation> — %1, %2: %3</translation>
        </message>
        <message>
            <source>Enregistrez d'abord la fiche.</source>
            <translation>Save the record first.</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</source>
            <translation>You stopped waiting for the server: nothing was saved.</translation>
        </message>
        <message>
            <source>La fiche a été supprimée entre-temps : rien n'a été enregistré.</source>
            <translation>The record was deleted meanwhile: nothing was saved.</translation>
        </message>
        <message>
            <source>vérifiée</source>
            <translation>verified</translation>
        </message>
        <message>
            <source>le texte contient un caractère nul (U+0000), que le serveur ne peut pas enregistrer</source>
            <translation>the text holds a null character (U+0000), which the server cannot store</translation>
        </message>
        <message>
            <source>l'enregistrement de la fiche</source>
            <translation>the record's save</translation>
        </message>
        <message>
            <source>L'enregistrement que le serveur n'avait pas confirmé a abouti.</source>
            <translation>The save the server had not confirmed went through.</translation>
        </message>
        <message>
            <source>Le serveur n'a toujours pas confirmé l'enregistrement précédent de la fiche : rien n'est envoyé tant qu'il ne l'a pas fait. Réessayez dans un moment ; ce qui a été saisi reste affiché.</source>
            <translation>The server has still not confirmed the record's previous save: nothing is sent until it has. Try again in a moment; what was typed stays on screen.</translation>
        </message>
        <message>
            <source>Le verrou et la vérification de la fiche n'ont pas pu être relus : %1</source>
            <translation>The record's lock and verification could not be read again: %1</translation>
        </message>
        <message>
            <source>sans objet</source>
            <translation>not applicable</translation>
        </message>
        <message>
            <source>Marquer la fiche vérifiée : tous ses champs valides ou sans objet, aucune question ouverte</source>
            <translation>Mark the record verified: all its fields valid or not applicable, no question open</translation>
        </message>
        <message>
            <source>État du champ : à faire, valide, erreur, sans objet (clic ou F2, ou clic droit) ; question : clic droit ou %1</source>
            <translation>Field state: to do, valid, error, not applicable (click or F2, or right-click); question: right-click or %1</translation>
        </message>
        <message>
            <source>N'afficher que les champs dont le libellé contient ce texte (%1)</source>
            <translation>Show only the fields whose label contains this text (%1)</translation>
        </message>
    </context>
    <context>
        <name>FieldQuestions</name>
        <message>
            <source>ouverte</source>
            <translation>open</translation>
        </message>
        <message>
            <source>répondue</source>
            <translation>answered</translation>
        </message>
        <message>
            <source>fermée</source>
            <translation>closed</translation>
        </message>
        <message>
            <source>poser la question</source>
            <translation>ask the question</translation>
        </message>
        <message>
            <source>répondre</source>
            <translation>answer</translation>
        </message>
        <message>
            <source>fermer : corrigé, à vérifier</source>
            <translation>close: corrected, to verify</translation>
        </message>
        <message>
            <source>fermer : validé</source>
            <translation>close: validated</translation>
        </message>
        <message>
            <source>rouvrir</source>
            <translation>reopen</translation>
        </message>
        <message>
            <source>Écrivez la question.</source>
            <translation>Write the question.</translation>
        </message>
        <message>
            <source>Écrivez la réponse.</source>
            <translation>Write the answer.</translation>
        </message>
        <message>
            <source>Une question est déjà ouverte sur ce champ, posée par %1.</source>
            <translation>A question is already open on this field, asked by %1.</translation>
        </message>
        <message>
            <source>Ce champ n'a pas de question.</source>
            <translation>This field has no question.</translation>
        </message>
        <message>
            <source>La question a été fermée entre-temps.</source>
            <translation>The question was closed meanwhile.</translation>
        </message>
        <message>
            <source>La question est déjà ouverte.</source>
            <translation>The question is already open.</translation>
        </message>
    </context>
    <context>
        <name>FieldRules</name>
        <message>
            <source>mois</source>
            <translation>months</translation>
        </message>
        <message>
            <source>à remplir</source>
            <translation>must be filled in</translation>
        </message>
        <message>
            <source>ne peut pas être négatif</source>
            <translation>cannot be negative</translation>
        </message>
        <message>
            <source>ne peut pas précéder « %1 » (%2)</source>
            <translation>cannot come before “%1” (%2)</translation>
        </message>
        <message>
            <source>ne peut pas être après aujourd'hui (%1)</source>
            <translation>cannot be after today (%1)</translation>
        </message>
    </context>
    <context>
        <name>FieldStates</name>
        <message>
            <source>valide</source>
            <translation>valid</translation>
        </message>
        <message>
            <source>erreur</source>
            <translation>error</translation>
        </message>
        <message>
            <source>sans objet</source>
            <translation>not applicable</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>to do</translation>
        </message>
    </context>
    <context>
        <name>FileWaitNotice</name>
        <message>
            <source>Fichier occupé</source>
            <translation>File in use</translation>
        </message>
        <message>
            <source>Le fichier est en cours d'écriture par un autre programme… (%1 s)
Ce qui a été saisi est gardé.</source>
            <translation>The file is being written by another program… (%1 s)
What you typed is kept.</translation>
        </message>
    </context>
    <context>
        <name>FilterProxyModel</name>
        <message>
            <source>Expression invalide : %1 (caractère %2)</source>
            <translation>Invalid expression: %1 (character %2)</translation>
        </message>
        <message>
            <source>Expression trop coûteuse : abandonnée après %1 ms</source>
            <translation>Expression too costly: given up after %1 ms</translation>
        </message>
    </context>
    <context>
        <name>FormDialog</name>
        <message>
            <source>save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Enregistrer (%1)</source>
            <translation>Save (%1)</translation>
        </message>
        <message>
            <source>Annuler (%1)</source>
            <translation>Cancel (%1)</translation>
        </message>
        <message>
            <source>Modifications non enregistrées</source>
            <translation>Unsaved changes</translation>
        </message>
        <message>
            <source>Enregistrer les modifications ?</source>
            <translation>Save the changes?</translation>
        </message>
        <message>
            <source>La fiche a été modifiée.</source>
            <translation>The record has been changed.</translation>
        </message>
        <message>
            <source>La fiche « %1 » a été modifiée.</source>
            <translation>The record “%1” has been changed.</translation>
        </message>
        <message>
            <source>Enregistrer</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Ne pas enregistrer</source>
            <translation>Don't save</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>History</translation>
        </message>
        <message>
            <source>La fiche n'est pas encore enregistrée : elle n'a pas d'historique.</source>
            <translation>The record is not saved yet: it has no history.</translation>
        </message>
        <message>
            <source>Qui a modifié cette fiche, quand, et ce qui a changé (%1)</source>
            <translation>Who changed this record, when, and what changed (%1)</translation>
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
            <translation>directory</translation>
        </message>
    </context>
    <context>
        <name>HomePage</name>
        <message>
            <source>Accueil</source>
            <translation>Home</translation>
        </message>
        <message>
            <source>actualiser</source>
            <translation>refresh</translation>
        </message>
        <message>
            <source>Lire la page à nouveau (%1)</source>
            <translation>Read the page again (%1)</translation>
        </message>
        <message>
            <source>Vos tâches</source>
            <translation>Your tasks</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>record</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>en erreur</source>
            <translation>in error</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>to do</translation>
        </message>
        <message>
            <source>Questions en attente de vous</source>
            <translation>Questions waiting for you</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>field</translation>
        </message>
        <message>
            <source>statut</source>
            <translation>status</translation>
        </message>
        <message>
            <source>à vous de</source>
            <translation>for you to</translation>
        </message>
        <message>
            <source>posée par</source>
            <translation>asked by</translation>
        </message>
        <message>
            <source>dernière activité</source>
            <translation>last activity</translation>
        </message>
        <message>
            <source>Échéances des %1 prochains jours</source>
            <translation>Deadlines of the coming %1 days</translation>
        </message>
        <message>
            <source>échéance</source>
            <translation>due</translation>
        </message>
        <message>
            <source>objet</source>
            <translation>what</translation>
        </message>
        <message>
            <source>Centres en retard de recrutement</source>
            <translation>Centres late on recruitment</translation>
        </message>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocol</translation>
        </message>
        <message>
            <source>prévus</source>
            <translation>planned</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>included</translation>
        </message>
        <message>
            <source>fin des inclusions</source>
            <translation>end of inclusions</translation>
        </message>
        <message>
            <source>objectif atteint le</source>
            <translation>target reached on</translation>
        </message>
        <message>
            <source>%1 ou double-clic : ouvrir la fiche</source>
            <translation>%1 or double-click: open the record</translation>
        </message>
        <message>
            <source>Lecture de la page d'accueil</source>
            <translation>Reading the home page</translation>
        </message>
        <message>
            <source>la lecture a été abandonnée.</source>
            <translation>the reading was given up.</translation>
        </message>
        <message>
            <source>Cette partie n'a pas pu être lue : %1</source>
            <translation>This part could not be read: %1</translation>
        </message>
        <message>
            <source>Aucune fiche suivie n'a de champ à faire ou en erreur.</source>
            <translation>No record you follow has a field to do or in error.</translation>
        </message>
        <message>
            <source>Aucune question n'attend de réponse ou de clôture de votre part.</source>
            <translation>No question waits for you to answer or close it.</translation>
        </message>
        <message>
            <source>fermer ou relancer</source>
            <translation>close or ask again</translation>
        </message>
        <message>
            <source>répondre</source>
            <translation>answer</translation>
        </message>
        <message>
            <source>Aucune échéance dans les %1 prochains jours.</source>
            <translation>No deadline in the coming %1 days.</translation>
        </message>
        <message>
            <source>Aucun centre en retard de recrutement.</source>
            <translation>No centre is late on recruitment.</translation>
        </message>
        <message>
            <source>jamais, à ce rythme</source>
            <translation>never, at this pace</translation>
        </message>
        <message>
            <source>ouvrir la fiche</source>
            <translation>open the record</translation>
        </message>
        <message>
            <source>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</source>
            <translation>The records of the table “%1” do not open from here.</translation>
        </message>
        <message>
            <source>Cette fiche (%1 %2) n'existe plus : elle a été supprimée.</source>
            <translation>This record (%1 %2) no longer exists: it was deleted.</translation>
        </message>
    </context>
    <context>
        <name>IntFieldWidget</name>
        <message>
            <source>effacer le nombre</source>
            <translation>clear the number</translation>
        </message>
        <message>
            <source>« %1 » sort des limites d'un nombre entier (%2 à %3)</source>
            <translation>“%1” is outside the range of a whole number (%2 to %3)</translation>
        </message>
        <message>
            <source>« %1 » n'est pas un nombre entier</source>
            <translation>“%1” is not a whole number</translation>
        </message>
        <message>
            <source>la base contient « %1 », qui n'est pas un nombre entier : la valeur reste telle quelle tant qu'un nombre ne la remplace pas</source>
            <translation>the database holds “%1”, which is not a whole number: the value stays as it is until a number replaces it</translation>
        </message>
    </context>
    <context>
        <name>LinkFieldWidget</name>
        <message>
            <source>Seuls les liens http, https et mailto s'ouvrent depuis ce champ.</source>
            <translation>Only http, https and mailto links open from this field.</translation>
        </message>
        <message>
            <source>Ce lien contient « \ », que les navigateurs lisent comme « / » et d'autres programmes autrement : il n'est pas ouvert.</source>
            <translation>This link contains “\”, which browsers read as “/” and other programs otherwise: it is not opened.</translation>
        </message>
        <message>
            <source>Ce lien ouvre « %1 » et non « %2 », placé avant lui comme un identifiant : il n'est pas ouvert.</source>
            <translation>This link opens “%1”, not “%2”, which stands before it as a login: it is not opened.</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse valide.</source>
            <translation>“%1” is not a valid address.</translation>
        </message>
        <message>
            <source>Ce lien désigne un fichier de l'ordinateur : il n'est pas ouvert.</source>
            <translation>This link points to a file on this computer: it is not opened.</translation>
        </message>
        <message>
            <source>%1 Le lien enregistré reste tel quel tant qu'il n'est pas remplacé.</source>
            <translation>%1 The stored link stays as it is until it is replaced.</translation>
        </message>
        <message>
            <source>Aucun programme ne peut ouvrir ce lien : %1</source>
            <translation>No program can open this link: %1</translation>
        </message>
        <message>
            <source>ouvrir le lien</source>
            <translation>open the link</translation>
        </message>
    </context>
    <context>
        <name>ListesTableWidget</name>
        <message>
            <source>types de promoteur</source>
            <translation>sponsor types</translation>
        </message>
        <message>
            <source>phases</source>
            <translation>phases</translation>
        </message>
        <message>
            <source>types d'essai</source>
            <translation>trial types</translation>
        </message>
        <message>
            <source>réseaux</source>
            <translation>networks</translation>
        </message>
        <message>
            <source>thématiques</source>
            <translation>themes</translation>
        </message>
        <message>
            <source>liste</source>
            <translation>list</translation>
        </message>
        <message>
            <source>listes</source>
            <translation>lists</translation>
        </message>
        <message>
            <source>statuts de patient</source>
            <translation>patient statuses</translation>
        </message>
    </context>
    <context>
        <name>LoginDialog</name>
        <message>
            <source>Dialog</source>
            <translation>Cardine — sign in</translation>
        </message>
        <message>
            <source>Indentification</source>
            <translation>Sign in</translation>
        </message>
        <message>
            <source>username</source>
            <translation>user name</translation>
        </message>
        <message>
            <source>password</source>
            <translation>password</translation>
        </message>
        <message>
            <source>Settings...</source>
            <translation>Settings…</translation>
        </message>
        <message>
            <source>setup</source>
            <translation>setup</translation>
        </message>
        <message>
            <source>No SQL driver is installed.</source>
            <translation>No SQL driver is installed.</translation>
        </message>
        <message>
            <source>Cardine reaches its database through a Qt SQL driver and finds none on this computer. Install the driver of your database engine (on Debian: libqt6sql6-sqlite, libqt6sql6-psql or libqt6sql6-mysql), then start Cardine again.</source>
            <translation>Cardine reaches its database through a Qt SQL driver and finds none on this computer. Install the driver of your database engine (on Debian: libqt6sql6-sqlite, libqt6sql6-psql or libqt6sql6-mysql), then start Cardine again.</translation>
        </message>
        <message>
            <source>you need to setup server</source>
            <translation>Set up the server first.</translation>
        </message>
        <message>
            <source>Cannot connect to database</source>
            <translation>Cannot connect to the database</translation>
        </message>
        <message>
            <source>Nouvelle base de données</source>
            <translation>New database</translation>
        </message>
        <message>
            <source>Aucune base de données à cet emplacement.</source>
            <translation>No database at this location.</translation>
        </message>
        <message>
            <source>Le fichier %1 n'existe pas.

Créer à cet emplacement une nouvelle base de données Cardine, vide, ou revenir aux réglages du serveur ?</source>
            <translation>The file %1 does not exist.

Create a new, empty Cardine database at this location, or go back to the server settings?</translation>
        </message>
        <message>
            <source>Créer la base de données</source>
            <translation>Create the database</translation>
        </message>
        <message>
            <source>Revenir aux réglages</source>
            <translation>Back to the settings</translation>
        </message>
        <message>
            <source>Connexion au serveur</source>
            <translation>Connecting to the server</translation>
        </message>
    </context>
    <context>
        <name>LookupForm</name>
        <message>
            <source>cnu</source>
            <translation>CNU</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>sortie prématurée</source>
            <translation>early exit</translation>
        </message>
    </context>
    <context>
        <name>MailFieldWidget</name>
        <message>
            <source>%1 L'adresse enregistrée reste telle quelle tant qu'elle n'est pas remplacée.</source>
            <translation>%1 The stored address stays as it is until it is replaced.</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse électronique (nom@domaine.fr, sans espace).</source>
            <translation>“%1” is not an e-mail address (name@domain.org, without spaces).</translation>
        </message>
        <message>
            <source>Aucun programme ne peut écrire un courriel à : %1</source>
            <translation>No program can write an e-mail to: %1</translation>
        </message>
        <message>
            <source>écrire un courriel</source>
            <translation>write an email</translation>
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
            <translation>sponsor</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocol</translation>
        </message>
        <message>
            <source>centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>annuaire</source>
            <translation>directory</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>establishment</translation>
        </message>
        <message>
            <source>listes</source>
            <translation>lists</translation>
        </message>
        <message>
            <source>Cardine — %1</source>
            <translation>Cardine — %1</translation>
        </message>
        <message>
            <source>mon compte</source>
            <translation>my account</translation>
        </message>
        <message>
            <source>Connexion au serveur perdue à %1</source>
            <translation>Connection to the server lost at %1</translation>
        </message>
        <message>
            <source>Connexion perdue à %1, rétablie à %2</source>
            <translation>Connection lost at %1, restored at %2</translation>
        </message>
        <message>
            <source>Cardine — %1 (lecture seule)</source>
            <translation>Cardine — %1 (read-only)</translation>
        </message>
        <message>
            <source>Lecture seule : %1</source>
            <translation>Read-only: %1</translation>
        </message>
        <message>
            <source>questions</source>
            <translation>questions</translation>
        </message>
        <message>
            <source>accueil</source>
            <translation>home</translation>
        </message>
        <message>
            <source>Ce qui vous attend : tâches, questions, centres en retard (%1)</source>
            <translation>What waits for you: tasks, questions, late centres (%1)</translation>
        </message>
    </context>
    <context>
        <name>ModelFieldWidget</name>
        <message>
            <source>« %1 » ne correspond à aucun choix</source>
            <translation>“%1” matches no choice</translation>
        </message>
        <message>
            <source>#%1 (inconnu)</source>
            <translation>#%1 (unknown)</translation>
        </message>
        <message>
            <source>Les choix n'ont pas pu être relus : %1</source>
            <translation>The choices could not be read again: %1</translation>
        </message>
    </context>
    <context>
        <name>OpeningChecks</name>
        <message>
            <source>Rien ne peut y être enregistré.</source>
            <translation>Nothing can be saved to it.</translation>
        </message>
        <message>
            <source>Ce fichier n'est pas une base de données lisible, ou il est endommagé.</source>
            <translation>This file is not a readable database, or it is damaged.</translation>
        </message>
        <message>
            <source>Vérification du fichier de la base…</source>
            <translation>Checking the database file…</translation>
        </message>
        <message>
            <source>Fichier endommagé</source>
            <translation>Damaged file</translation>
        </message>
        <message>
            <source>Le fichier %1 est endommagé.</source>
            <translation>The file %1 is damaged.</translation>
        </message>
        <message>
            <source>La vérification du fichier a trouvé des pages abîmées. Pour que rien n'y soit écrit, il ne peut s'ouvrir qu'en lecture seule : copiez ce qui peut l'être et restaurez la dernière sauvegarde.</source>
            <translation>The check of the file found damaged pages. So that nothing is written to it, it can only be opened read-only: copy what can be copied and restore the last backup.</translation>
        </message>
        <message>
            <source>ouvrir en lecture seule</source>
            <translation>open read-only</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>cancel</translation>
        </message>
        <message>
            <source>Le fichier est endommagé : il est ouvert en lecture seule.</source>
            <translation>The file is damaged: it is open read-only.</translation>
        </message>
        <message>
            <source>La base de données est d'une version antérieure (%1) à celle du programme (%2) : elle est ouverte en lecture seule jusqu'à sa mise à jour par « cardine-db upgrade ».</source>
            <translation>The database is of an older version (%1) than the program (%2): it is open read-only until it is brought up to date with “cardine-db upgrade”.</translation>
        </message>
        <message>
            <source>La base de données est d'une version plus récente (%1) que celle du programme (%2) : elle est ouverte en lecture seule.</source>
            <translation>The database is of a newer version (%1) than the program (%2): it is open read-only.</translation>
        </message>
        <message>
            <source>Votre compte n'a pas les droits d'écriture (%1) : la base est ouverte en lecture seule.</source>
            <translation>Your account has no right to write (%1): the database is open read-only.</translation>
        </message>
    </context>
    <context>
        <name>PatientForm</name>
        <message>
            <source>appartient au centre</source>
            <translation>belongs to the centre</translation>
        </message>
        <message>
            <source>numero centre</source>
            <translation>centre</translation>
        </message>
        <message>
            <source>patient</source>
            <translation>patient</translation>
        </message>
        <message>
            <source>numero</source>
            <translation>number</translation>
        </message>
        <message>
            <source>status</source>
            <translation>status</translation>
        </message>
        <message>
            <source>parcours</source>
            <translation>course</translation>
        </message>
        <message>
            <source>date de consentement</source>
            <translation>consent date</translation>
        </message>
        <message>
            <source>date d'inclusion</source>
            <translation>inclusion date</translation>
        </message>
        <message>
            <source>date de fin d'étude</source>
            <translation>end-of-study date</translation>
        </message>
        <message>
            <source>motif de fin d'étude</source>
            <translation>end-of-study reason</translation>
        </message>
    </context>
    <context>
        <name>PdfReport</name>
        <message>
            <source>Le rapport %1 n'a pas pu être écrit.</source>
            <translation>The report %1 could not be written.</translation>
        </message>
        <message>
            <source>page %1 sur %2</source>
            <translation>page %1 of %2</translation>
        </message>
    </context>
    <context>
        <name>PromoteurForm</name>
        <message>
            <source>General</source>
            <translation>General</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>type</source>
            <translation>type</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>comment</translation>
        </message>
        <message>
            <source>Adresse</source>
            <translation>Address</translation>
        </message>
        <message>
            <source>region</source>
            <translation>region</translation>
        </message>
        <message>
            <source>rue</source>
            <translation>street</translation>
        </message>
        <message>
            <source>code_postal</source>
            <translation>postcode</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>city</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>country</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>Contact</translation>
        </message>
        <message>
            <source>telephone</source>
            <translation>phone</translation>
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
            <translation>website</translation>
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
            <translation>name</translation>
        </message>
        <message>
            <source>code</source>
            <translation>code</translation>
        </message>
        <message>
            <source>titre</source>
            <translation>title</translation>
        </message>
        <message>
            <source>n° eudract</source>
            <translation>EudraCT no.</translation>
        </message>
        <message>
            <source>n° chu</source>
            <translation>hospital no.</translation>
        </message>
        <message>
            <source>Caracteristique</source>
            <translation>Characteristics</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>status</translation>
        </message>
        <message>
            <source>promoteur</source>
            <translation>sponsor</translation>
        </message>
        <message>
            <source>phase</source>
            <translation>phase</translation>
        </message>
        <message>
            <source>type essaie</source>
            <translation>trial type</translation>
        </message>
        <message>
            <source>commentaire</source>
            <translation>comment</translation>
        </message>
        <message>
            <source>Suivi</source>
            <translation>Follow-up</translation>
        </message>
        <message>
            <source>duree inclusion</source>
            <translation>inclusion period</translation>
        </message>
        <message>
            <source>duree suivi</source>
            <translation>follow-up period</translation>
        </message>
        <message>
            <source>duree total</source>
            <translation>total duration</translation>
        </message>
        <message>
            <source>thématique</source>
            <translation>themes</translation>
        </message>
        <message>
            <source>lien</source>
            <translation>link</translation>
        </message>
        <message>
            <source>patients attendus</source>
            <translation>expected patients</translation>
        </message>
        <message>
            <source>début des inclusions</source>
            <translation>inclusions start</translation>
        </message>
    </context>
    <context>
        <name>ProtocoleTableWidget</name>
        <message>
            <source>recrutement</source>
            <translation>recruitment</translation>
        </message>
        <message>
            <source>Les inclusions du protocole choisi au fil du temps, centre par centre, face à ce qui était prévu</source>
            <translation>The chosen protocol's inclusions over time, centre by centre, against what was planned</translation>
        </message>
        <message>
            <source>Choisissez d'abord un protocole dans la liste.</source>
            <translation>First choose a protocol in the list.</translation>
        </message>
    </context>
    <context>
        <name>QuestionDialog</name>
        <message>
            <source>Question — %1 — %2 « %3 »</source>
            <translation>Question — %1 — %2 “%3”</translation>
        </message>
        <message>
            <source>relire</source>
            <translation>read again</translation>
        </message>
        <message>
            <source>Relire la question : les réponses données ailleurs depuis</source>
            <translation>Read the question again: the answers given elsewhere since</translation>
        </message>
        <message>
            <source>Lecture de la question</source>
            <translation>Reading the question</translation>
        </message>
        <message>
            <source>La question n'a pas pu être lue : %1</source>
            <translation>The question could not be read: %1</translation>
        </message>
        <message>
            <source>Enregistrement de la question</source>
            <translation>Saving the question</translation>
        </message>
        <message>
            <source>Vous avez cessé d'attendre le serveur : rien n'a été enregistré.</source>
            <translation>You stopped waiting for the server: nothing was saved.</translation>
        </message>
        <message>
            <source>La fiche a été supprimée entre-temps : rien n'a été enregistré.</source>
            <translation>The record was deleted meanwhile: nothing was saved.</translation>
        </message>
        <message>
            <source>Rien n'a été enregistré : %1</source>
            <translation>Nothing was saved: %1</translation>
        </message>
        <message>
            <source>Aucune question sur ce champ.</source>
            <translation>No question on this field.</translation>
        </message>
        <message>
            <source>%1 — posée par %2 le %3</source>
            <translation>%1 — asked by %2 on %3</translation>
        </message>
        <message>
            <source>question</source>
            <translation>question</translation>
        </message>
        <message>
            <source>réponse</source>
            <translation>answer</translation>
        </message>
        <message>
            <source>fermeture</source>
            <translation>close</translation>
        </message>
        <message>
            <source>réouverture</source>
            <translation>reopening</translation>
        </message>
        <message>
            <source> (validé)</source>
            <translation> (validated)</translation>
        </message>
        <message>
            <source> (corrigé, à vérifier)</source>
            <translation> (corrected, to verify)</translation>
        </message>
        <message>
            <source>La question à poser sur « %1 »</source>
            <translation>The question to ask about “%1”</translation>
        </message>
        <message>
            <source>La réponse, ou ce que dit la fermeture</source>
            <translation>The answer, or what the close says</translation>
        </message>
        <message>
            <source>la question</source>
            <translation>the question</translation>
        </message>
        <message>
            <source>Poser la question écrite dans la case</source>
            <translation>Ask the question written in the box</translation>
        </message>
        <message>
            <source>Répondre par ce qui est écrit dans la case</source>
            <translation>Answer with what is written in the box</translation>
        </message>
        <message>
            <source>Fermer la question : la valeur est corrigée, le champ revient « à faire » pour être vérifié</source>
            <translation>Close the question: the value is corrected, the field goes back to “to do” to be checked</translation>
        </message>
        <message>
            <source>Fermer la question : la valeur est juste, le champ devient « valide »</source>
            <translation>Close the question: the value is right, the field becomes “valid”</translation>
        </message>
        <message>
            <source>Rouvrir la question</source>
            <translation>Reopen the question</translation>
        </message>
    </context>
    <context>
        <name>QuestionTableWidget</name>
        <message>
            <source>ouvrir la fiche</source>
            <translation>open the record</translation>
        </message>
        <message>
            <source>La fiche de la question choisie, au champ en question (%1 ou double-clic)</source>
            <translation>The chosen question's record, at its field (%1 or double-click)</translation>
        </message>
        <message>
            <source>mes questions</source>
            <translation>my questions</translation>
        </message>
        <message>
            <source>Les questions que vous avez posées ou auxquelles vous avez écrit</source>
            <translation>The questions you asked or wrote in</translation>
        </message>
        <message>
            <source>mes centres</source>
            <translation>my centres</translation>
        </message>
        <message>
            <source>Les questions sur les centres dont vous êtes du personnel, leurs patients et leur personnel</source>
            <translation>The questions on the centres you are staff of, their patients and their staff</translation>
        </message>
        <message>
            <source>ouvertes seulement</source>
            <translation>open only</translation>
        </message>
        <message>
            <source>Les questions ouvertes ou répondues, pas encore fermées</source>
            <translation>The questions open or answered, not yet closed</translation>
        </message>
        <message>
            <source>n° </source>
            <translation>no. </translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Reading the record</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être lue.</source>
            <translation>The record could not be read.</translation>
        </message>
        <message>
            <source>Cette question n'existe plus.</source>
            <translation>This question no longer exists.</translation>
        </message>
        <message>
            <source>Les fiches de la table « %1 » ne s'ouvrent pas d'ici.</source>
            <translation>The records of the table “%1” do not open from here.</translation>
        </message>
        <message>
            <source>La fiche de cette question (%1 n° %2) n'existe plus : elle a été supprimée.</source>
            <translation>This question's record (%1 no. %2) no longer exists: it was deleted.</translation>
        </message>
    </context>
    <context>
        <name>ReconnectNotice</name>
        <message>
            <source>Connexion</source>
            <translation>Connection</translation>
        </message>
        <message>
            <source>Reconnexion au serveur… (%1 s)
Ce qui a été saisi est gardé.</source>
            <translation>Reconnecting to the server… (%1 s)
What you typed is kept.</translation>
        </message>
    </context>
    <context>
        <name>Reconnector</name>
        <message>
            <source>connexion</source>
            <translation>connection</translation>
        </message>
        <message>
            <source>La connexion au serveur est perdue</source>
            <translation>The connection to the server is lost</translation>
        </message>
        <message>
            <source>Ce qui a été saisi est gardé. Réessayez quand le serveur répond de nouveau.</source>
            <translation>What was typed is kept. Retry when the server answers again.</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>retry</translation>
        </message>
        <message>
            <source>annuler</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Reconnexion au serveur</source>
            <translation>Reconnecting to the server</translation>
        </message>
    </context>
    <context>
        <name>RecordDelete</name>
        <message>
            <source>ses liens n'ont pas pu être lus</source>
            <translation>its links could not be read</translation>
        </message>
        <message>
            <source>promoteur(s)</source>
            <translation>sponsor(s)</translation>
        </message>
        <message>
            <source>protocole(s)</source>
            <translation>protocol(s)</translation>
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
            <translation>centre staff member(s)</translation>
        </message>
        <message>
            <source>utilisateur(s)</source>
            <translation>user(s)</translation>
        </message>
        <message>
            <source>%1 %2 : %3%4</source>
            <translation>%1 %2: %3%4</translation>
        </message>
    </context>
    <context>
        <name>RecordForms</name>
        <message>
            <source>ouvrir la fiche</source>
            <translation>open the record</translation>
        </message>
        <message>
            <source>Le champ « %1 » n'est plus dans cette fiche.</source>
            <translation>The field “%1” is no longer in this record.</translation>
        </message>
        <message>
            <source>Lecture de la fiche</source>
            <translation>Reading the record</translation>
        </message>
        <message>
            <source>error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>La fiche n'a pas pu être lue.</source>
            <translation>The record could not be read.</translation>
        </message>
    </context>
    <context>
        <name>RecordHistoryDialog</name>
        <message>
            <source>exporter</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Aucune modification enregistrée pour cette fiche.</source>
            <translation>No change recorded for this record.</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>Historique — %1 « %2 »</source>
            <translation>History — %1 “%2”</translation>
        </message>
        <message>
            <source>historique</source>
            <translation>history</translation>
        </message>
        <message>
            <source>Les fiches liées sont montrées par leur numéro enregistré.</source>
            <translation>Linked records are shown by their stored number.</translation>
        </message>
        <message>
            <source>Rien n'a été exporté.</source>
            <translation>Nothing was exported.</translation>
        </message>
        <message>
            <source>Enregistrer cet historique dans un fichier CSV (%1)</source>
            <translation>Save this history to a CSV file (%1)</translation>
        </message>
    </context>
    <context>
        <name>RecordNames</name>
        <message>
            <source>n° %1</source>
            <translation>no. %1</translation>
        </message>
    </context>
    <context>
        <name>RecordReviews</name>
        <message>
            <source>Dites pourquoi la fiche est déverrouillée.</source>
            <translation>Say why the record is unlocked.</translation>
        </message>
        <message>
            <source>Seuls les membres du groupe « %1 » peuvent verrouiller ou déverrouiller une fiche.</source>
            <translation>Only members of the group “%1” may lock or unlock a record.</translation>
        </message>
        <message>
            <source>%1 question(s) de la fiche ne sont pas fermées.</source>
            <translation>%1 question(s) of the record are not closed.</translation>
        </message>
        <message>
            <source>La fiche n'est pas verrouillée.</source>
            <translation>The record is not locked.</translation>
        </message>
        <message>
            <source>Ces champs ne sont ni valides ni sans objet : %1.</source>
            <translation>These fields are neither valid nor marked not applicable: %1.</translation>
        </message>
    </context>
    <context>
        <name>RecordSave</name>
        <message>
            <source>La fiche n'a pas d'identifiant.</source>
            <translation>The record has no identifier.</translation>
        </message>
    </context>
    <context>
        <name>RecruitmentButton</name>
        <message>
            <source>recrutement</source>
            <translation>recruitment</translation>
        </message>
        <message>
            <source>Le protocole doit d'abord être enregistré, ou choisi.</source>
            <translation>The protocol must first be saved, or chosen.</translation>
        </message>
        <message>
            <source>Les inclusions du protocole au fil du temps, centre par centre, face à ce qui était prévu (%1)</source>
            <translation>The protocol's inclusions over time, centre by centre, against what was planned (%1)</translation>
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
            <translation>opening</translation>
        </message>
        <message>
            <source>prévus</source>
            <translation>planned</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>included</translation>
        </message>
        <message>
            <source>sortis</source>
            <translation>withdrawn</translation>
        </message>
        <message>
            <source>inclusions par mois</source>
            <translation>inclusions per month</translation>
        </message>
        <message>
            <source>dernière inclusion</source>
            <translation>last inclusion</translation>
        </message>
        <message>
            <source>objectif atteint le</source>
            <translation>target reached on</translation>
        </message>
        <message>
            <source>retard</source>
            <translation>late</translation>
        </message>
        <message>
            <source>enregistrer le graphique…</source>
            <translation>save the chart…</translation>
        </message>
        <message>
            <source>exporter le tableau…</source>
            <translation>export the table…</translation>
        </message>
        <message>
            <source>rapport PDF…</source>
            <translation>PDF report…</translation>
        </message>
        <message>
            <source>fermer</source>
            <translation>close</translation>
        </message>
        <message>
            <source>Lecture du recrutement</source>
            <translation>Reading the recruitment</translation>
        </message>
        <message>
            <source>Le recrutement n'a pas pu être lu : %1</source>
            <translation>The recruitment could not be read: %1</translation>
        </message>
        <message>
            <source>Recrutement — protocole « %1 »</source>
            <translation>Recruitment — protocol “%1”</translation>
        </message>
        <message>
            <source>Données du %1</source>
            <translation>Data of %1</translation>
        </message>
        <message>
            <source>%1 : %2 inclus</source>
            <translation>%1: %2 included</translation>
        </message>
        <message>
            <source>%1 — %2 : %3</source>
            <translation>%1 — %2: %3</translation>
        </message>
        <message>
            <source>total</source>
            <translation>total</translation>
        </message>
        <message>
            <source>en retard</source>
            <translation>late</translation>
        </message>
        <message>
            <source>Le fichier %1 n'a pas pu être écrit.</source>
            <translation>The file %1 could not be written.</translation>
        </message>
        <message>
            <source>Enregistrer le graphique</source>
            <translation>Save the chart</translation>
        </message>
        <message>
            <source>recrutement</source>
            <translation>recruitment</translation>
        </message>
        <message>
            <source>Exporter le tableau</source>
            <translation>Export the table</translation>
        </message>
        <message>
            <source>CSV (*.csv)</source>
            <translation>CSV (*.csv)</translation>
        </message>
        <message>
            <source>Rapport PDF</source>
            <translation>PDF report</translation>
        </message>
        <message>
            <source>PDF (*.pdf)</source>
            <translation>PDF (*.pdf)</translation>
        </message>
        <message>
            <source>Rien n'est enregistré.</source>
            <translation>Nothing is saved.</translation>
        </message>
        <message>
            <source>Les patients que le centre prévoit d'inclure ; au total, la somme de ceux des centres</source>
            <translation>The patients the centre plans to include; in the total, the sum of the centres'</translation>
        </message>
        <message>
            <source>Les patients attendus pour le protocole, son objectif</source>
            <translation>The patients expected for the protocol, its target</translation>
        </message>
        <message>
            <source>Le jour où les prévus du centre, les attendus du protocole, ont été atteints, ou le seront au rythme des inclusions</source>
            <translation>The day the centre's planned patients, or the protocol's expected ones, were reached, or will be at the pace of inclusions</translation>
        </message>
        <message>
            <source>Image PNG (*.png)</source>
            <translation>PNG image (*.png)</translation>
        </message>
        <message>
            <source>Image SVG (*.svg)</source>
            <translation>SVG image (*.svg)</translation>
        </message>
        <message>
            <source>%1 : %2 inclus sur %3 attendus</source>
            <translation>%1: %2 included of %3 expected</translation>
        </message>
        <message>
            <source>attendus</source>
            <translation>expected</translation>
        </message>
        <message>
            <source>prévus : les patients que chaque centre prévoit d'inclure, et au total leur somme ; attendus : l'objectif de patients du protocole, sur sa période d'inclusion.</source>
            <translation>planned: the patients each centre plans to include, and in the total their sum; expected: the protocol's target of patients, over its inclusion period.</translation>
        </message>
        <message>
            <source>%1 existe déjà. Le remplacer ?</source>
            <translation>%1 already exists. Replace it?</translation>
        </message>
        <message>
            <source>Enregistrer le graphique en image PNG ou SVG</source>
            <translation>Save the chart as a PNG or SVG image</translation>
        </message>
        <message>
            <source>Exporter le tableau en CSV</source>
            <translation>Export the table as CSV</translation>
        </message>
        <message>
            <source>Le graphique et le tableau dans un rapport PDF</source>
            <translation>The chart and the table in a PDF report</translation>
        </message>
        <message>
            <source>Fermer la fenêtre (%1)</source>
            <translation>Close the window (%1)</translation>
        </message>
    </context>
    <context>
        <name>SaveConflictDialog</name>
        <message>
            <source>Modifié par un autre utilisateur</source>
            <translation>Changed by another user</translation>
        </message>
        <message>
            <source>Un autre utilisateur a supprimé cet enregistrement depuis son ouverture. Vos valeurs peuvent être enregistrées comme un nouvel enregistrement.</source>
            <translation>Another user deleted this record since it was opened. Your values can be saved as a new record.</translation>
        </message>
        <message>
            <source>Un autre utilisateur a modifié les champs ci-dessous depuis l'ouverture de la fiche, que vous avez modifiés aussi. Ses autres changements sont gardés dans tous les cas.</source>
            <translation>Another user changed the fields below since the record was opened, and you changed them too. Their other changes are kept in any case.</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>field</translation>
        </message>
        <message>
            <source>à l'ouverture</source>
            <translation>when opened</translation>
        </message>
        <message>
            <source>le sien</source>
            <translation>theirs</translation>
        </message>
        <message>
            <source>le vôtre</source>
            <translation>yours</translation>
        </message>
        <message>
            <source>(supprimé)</source>
            <translation>(deleted)</translation>
        </message>
        <message>
            <source>enregistrer comme nouveau</source>
            <translation>save as new</translation>
        </message>
        <message>
            <source>garder les miennes</source>
            <translation>keep mine</translation>
        </message>
        <message>
            <source>prendre les siennes</source>
            <translation>take theirs</translation>
        </message>
        <message>
            <source>revenir à la fiche</source>
            <translation>back to the record</translation>
        </message>
    </context>
    <context>
        <name>ServerHosts</name>
        <message>
            <source>le serveur n'accepte que des lectures (read_only)</source>
            <translation>the server only accepts reads (read_only)</translation>
        </message>
        <message>
            <source>le nœud n'est pas synchronisé avec le reste de la grappe (wsrep_ready %1, wsrep_cluster_status %2, wsrep_local_state %3)</source>
            <translation>the node is not in step with the rest of the cluster (wsrep_ready %1, wsrep_cluster_status %2, wsrep_local_state %3)</translation>
        </message>
    </context>
    <context>
        <name>ServerRefusal</name>
        <message>
            <source>La fiche est verrouillée : le serveur refuse de la modifier.</source>
            <translation>The record is locked: the server refuses to change it.</translation>
        </message>
        <message>
            <source>Seuls les membres du groupe de verrouillage peuvent verrouiller ou déverrouiller une fiche.</source>
            <translation>Only members of the lock group may lock or unlock a record.</translation>
        </message>
        <message>
            <source>Dites pourquoi la fiche est déverrouillée.</source>
            <translation>Say why the record is unlocked.</translation>
        </message>
        <message>
            <source>La fiche n'est pas verrouillée.</source>
            <translation>The record is not locked.</translation>
        </message>
        <message>
            <source>Des questions de la fiche ne sont pas fermées.</source>
            <translation>Some of the record's questions are not closed.</translation>
        </message>
        <message>
            <source>Cette table n'a pas de fiches à vérifier ou à verrouiller.</source>
            <translation>This table has no records to verify or lock.</translation>
        </message>
        <message>
            <source>Le serveur garde l'historique et les numéros des fiches : il refuse de les changer.</source>
            <translation>The server keeps the history and the records' numbers: it refuses to change them.</translation>
        </message>
        <message>
            <source>La fiche est verrouillée par %1 depuis le %2.</source>
            <translation>The record has been locked by %1 since %2.</translation>
        </message>
        <message>
            <source>Ces champs ne sont ni valides ni sans objet : %1.</source>
            <translation>These fields are neither valid nor marked not applicable: %1.</translation>
        </message>
    </context>
    <context>
        <name>ServerSettings</name>
        <message>
            <source>Open Sqlite file</source>
            <translation>Open SQLite file</translation>
        </message>
        <message>
            <source>no SQL driver installed</source>
            <translation>no SQL driver installed</translation>
        </message>
        <message>
            <source>Sqlite Files (*.sqlite)</source>
            <translation>SQLite files (*.sqlite)</translation>
        </message>
        <message>
            <source>All files (*)</source>
            <translation>All files (*)</translation>
        </message>
        <message>
            <source>server</source>
            <translation>server</translation>
        </message>
        <message>
            <source>server driver</source>
            <translation>server driver</translation>
        </message>
        <message>
            <source>host</source>
            <translation>host</translation>
        </message>
        <message>
            <source>database name</source>
            <translation>database name</translation>
        </message>
        <message>
            <source>serveur, serveur:port, ou plusieurs : db1:5432, db2:5432</source>
            <translation>server, server:port, or several: db1:5432, db2:5432</translation>
        </message>
        <message>
            <source>Plusieurs serveurs d'une même base répliquée, séparés par des virgules : Cardine se connecte à celui qui accepte les écritures, et y revient quand la connexion est perdue.</source>
            <translation>Several servers of one replicated database, separated by commas: Cardine connects to the one that accepts writes, and goes back to it when the connection is lost.</translation>
        </message>
        <message>
            <source>non</source>
            <translation>no</translation>
        </message>
        <message>
            <source>exigée (serveur non vérifié)</source>
            <translation>required (server not verified)</translation>
        </message>
        <message>
            <source>vérifiée (certificat et nom du serveur)</source>
            <translation>verified (certificate and server name)</translation>
        </message>
        <message>
            <source>« exigée » chiffre la connexion mais ne prouve pas qui est le serveur : un autre peut se faire passer pour lui. Seule « vérifiée » le prouve, en refusant un certificat qui n'est pas signé par l'autorité choisie ou qui porte un autre nom.</source>
            <translation>“required” encrypts the connection but does not prove which server it is: another one can pass itself off as it. Only “verified” proves it, by refusing a certificate not signed by the chosen authority or bearing another name.</translation>
        </message>
        <message>
            <source>fichier de l'autorité de certification (PEM)</source>
            <translation>certificate authority file (PEM)</translation>
        </message>
        <message>
            <source>Choisir le fichier de l'autorité de certification</source>
            <translation>Choose the certificate authority file</translation>
        </message>
        <message>
            <source>connexion chiffrée</source>
            <translation>encrypted connection</translation>
        </message>
        <message>
            <source>autorité de certification</source>
            <translation>certificate authority</translation>
        </message>
        <message>
            <source>Certificats (*.pem *.crt)</source>
            <translation>Certificates (*.pem *.crt)</translation>
        </message>
    </context>
    <context>
        <name>SqlFailure</name>
        <message>
            <source>Un autre utilisateur enregistre en même temps : réessayez.</source>
            <translation>Another user is saving at the same time: try again.</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour son champ dans la base.</source>
            <translation>A value is too large for its field in the database.</translation>
        </message>
        <message>
            <source>Un lien vers un autre enregistrement est refusé : cet enregistrement n'existe plus, ou d'autres y sont encore liés.</source>
            <translation>A link to another record is refused: that record no longer exists, or others are still linked to it.</translation>
        </message>
        <message>
            <source>La connexion au serveur est perdue.</source>
            <translation>The connection to the server is lost.</translation>
        </message>
        <message>
            <source>Le fichier est en cours d'écriture par un autre programme : réessayez dans un instant.</source>
            <translation>The file is being written by another program: try again in a moment.</translation>
        </message>
        <message>
            <source>La base refuse une valeur : elle existe déjà, ou une règle de la table l'interdit.</source>
            <translation>The database refuses a value: it exists already, or a rule of the table forbids it.</translation>
        </message>
        <message>
            <source>Le fichier de la base est en lecture seule (fichier, dossier ou disque protégé en écriture) : rien n'a été enregistré.</source>
            <translation>The database file is read-only (a write-protected file, folder or disk): nothing was saved.</translation>
        </message>
        <message>
            <source>Le serveur n'accepte que des lectures : rien n'a été enregistré.</source>
            <translation>The server only accepts reads: nothing was saved.</translation>
        </message>
        <message>
            <source>Le disque du fichier de la base est plein : libérez de la place, puis réessayez.</source>
            <translation>The disk of the database file is full: free some space, then try again.</translation>
        </message>
        <message>
            <source>Le disque du serveur est plein : prévenez son administrateur.</source>
            <translation>The server's disk is full: tell its administrator.</translation>
        </message>
        <message>
            <source>Le fichier de la base est endommagé : ne l'utilisez plus et restaurez sa dernière sauvegarde.</source>
            <translation>The database file is damaged: stop using it and restore its last backup.</translation>
        </message>
        <message>
            <source>Le serveur signale des données endommagées : prévenez son administrateur.</source>
            <translation>The server reports damaged data: tell its administrator.</translation>
        </message>
        <message>
            <source>Le fichier de la base n'a pas pu être lu ou écrit (disque ou partage réseau indisponible).</source>
            <translation>The database file could not be read or written (disk or network share unavailable).</translation>
        </message>
        <message>
            <source>Le serveur n'a pas pu lire ou écrire ses fichiers : prévenez son administrateur.</source>
            <translation>The server could not read or write its files: tell its administrator.</translation>
        </message>
        <message>
            <source>Ce compte n'a pas le droit de faire cette modification.</source>
            <translation>This account may not make this change.</translation>
        </message>
        <message>
            <source>La base refuse cette modification : la fiche est verrouillée ou protégée.</source>
            <translation>The database refuses this change: the record is locked or protected.</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour ce que le serveur reçoit en une fois (max_allowed_packet).</source>
            <translation>A value is too large for what the server takes at once (max_allowed_packet).</translation>
        </message>
        <message>
            <source>%1 Mo</source>
            <translation>%1 MB</translation>
        </message>
        <message>
            <source>Une valeur est trop grande pour le serveur, qui ne reçoit pas plus de %1 en une fois (max_allowed_packet) : rien n'en a été enregistré.</source>
            <translation>A value is too large for the server, which takes no more than %1 at once (max_allowed_packet): none of it was saved.</translation>
        </message>
    </context>
    <context>
        <name>SqlTableModel</name>
        <message>
            <source>Lecture de la liste</source>
            <translation>Reading the list</translation>
        </message>
        <message>
            <source>1 question ouverte</source>
            <translation>1 open question</translation>
        </message>
        <message>
            <source>%1 questions ouvertes</source>
            <translation>%1 open questions</translation>
        </message>
    </context>
    <context>
        <name>SqliteFile</name>
        <message>
            <source>Le fichier est ouvert en lecture seule.</source>
            <translation>The file is open read-only.</translation>
        </message>
        <message>
            <source>Le disque du fichier est en lecture seule.</source>
            <translation>The file's disk is read-only.</translation>
        </message>
        <message>
            <source>Le fichier est protégé en écriture.</source>
            <translation>The file is write-protected.</translation>
        </message>
        <message>
            <source>Le dossier du fichier est protégé en écriture : aucun enregistrement n'y est possible.</source>
            <translation>The file's folder is write-protected: nothing can be saved there.</translation>
        </message>
        <message>
            <source>L'enregistrement écrit ne se relit pas dans le fichier.</source>
            <translation>The record written cannot be read back from the file.</translation>
        </message>
    </context>
    <context>
        <name>Startup</name>
        <message>
            <source>Utilisateur</source>
            <translation>User</translation>
        </message>
    </context>
    <context>
        <name>TableTitles</name>
        <message>
            <source>promoteurs</source>
            <translation>sponsors</translation>
        </message>
        <message>
            <source>protocoles</source>
            <translation>protocols</translation>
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
            <translation>directory</translation>
        </message>
        <message>
            <source>annuaires_centres</source>
            <translation>centre staff</translation>
        </message>
        <message>
            <source>etablissements</source>
            <translation>establishments</translation>
        </message>
        <message>
            <source>utilisateurs</source>
            <translation>users</translation>
        </message>
        <message>
            <source>promoteur_types</source>
            <translation>sponsor types</translation>
        </message>
        <message>
            <source>phases</source>
            <translation>phases</translation>
        </message>
        <message>
            <source>type_essaies</source>
            <translation>trial types</translation>
        </message>
        <message>
            <source>reseaux</source>
            <translation>networks</translation>
        </message>
        <message>
            <source>thematiques</source>
            <translation>themes</translation>
        </message>
        <message>
            <source>type de promoteur</source>
            <translation>sponsor type</translation>
        </message>
        <message>
            <source>phase</source>
            <translation>phase</translation>
        </message>
        <message>
            <source>type d'essai</source>
            <translation>trial type</translation>
        </message>
        <message>
            <source>réseau</source>
            <translation>network</translation>
        </message>
        <message>
            <source>thématique</source>
            <translation>theme</translation>
        </message>
        <message>
            <source>id</source>
            <translation>id</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>prenom</source>
            <translation>first name</translation>
        </message>
        <message>
            <source>type</source>
            <translation>type</translation>
        </message>
        <message>
            <source>region</source>
            <translation>region</translation>
        </message>
        <message>
            <source>rue</source>
            <translation>street</translation>
        </message>
        <message>
            <source>code_postal</source>
            <translation>postcode</translation>
        </message>
        <message>
            <source>ville</source>
            <translation>city</translation>
        </message>
        <message>
            <source>pays</source>
            <translation>country</translation>
        </message>
        <message>
            <source>adresse</source>
            <translation>address</translation>
        </message>
        <message>
            <source>telephone</source>
            <translation>phone</translation>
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
            <translation>website</translation>
        </message>
        <message>
            <source>etat</source>
            <translation>status</translation>
        </message>
        <message>
            <source>titre</source>
            <translation>title</translation>
        </message>
        <message>
            <source>code</source>
            <translation>code</translation>
        </message>
        <message>
            <source>Promoteur</source>
            <translation>sponsor</translation>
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
            <translation>EudraCT no.</translation>
        </message>
        <message>
            <source>numero_chu</source>
            <translation>hospital no.</translation>
        </message>
        <message>
            <source>thematique</source>
            <translation>theme</translation>
        </message>
        <message>
            <source>lien</source>
            <translation>link</translation>
        </message>
        <message>
            <source>duree_total</source>
            <translation>total duration</translation>
        </message>
        <message>
            <source>prevus</source>
            <translation>planned</translation>
        </message>
        <message>
            <source>inclus</source>
            <translation>included</translation>
        </message>
        <message>
            <source>numero</source>
            <translation>number</translation>
        </message>
        <message>
            <source>protocole</source>
            <translation>protocol</translation>
        </message>
        <message>
            <source>etablissement</source>
            <translation>establishment</translation>
        </message>
        <message>
            <source>nb_patient_prevu</source>
            <translation>planned patients</translation>
        </message>
        <message>
            <source>objectif</source>
            <translation>target</translation>
        </message>
        <message>
            <source>date_ouverture</source>
            <translation>opening date</translation>
        </message>
        <message>
            <source>date_reelle_fermeture</source>
            <translation>closing date</translation>
        </message>
        <message>
            <source>status</source>
            <translation>status</translation>
        </message>
        <message>
            <source>cnu</source>
            <translation>CNU</translation>
        </message>
        <message>
            <source>promoteur</source>
            <translation>sponsor</translation>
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
            <translation>person</translation>
        </message>
        <message>
            <source>membre du personnel</source>
            <translation>staff member</translation>
        </message>
        <message>
            <source>établissement</source>
            <translation>establishment</translation>
        </message>
        <message>
            <source>utilisateur</source>
            <translation>user</translation>
        </message>
        <message>
            <source>statuts_patient</source>
            <translation>patient statuses</translation>
        </message>
        <message>
            <source>statut de patient</source>
            <translation>patient status</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>record</translation>
        </message>
        <message>
            <source>champ</source>
            <translation>field</translation>
        </message>
        <message>
            <source>statut</source>
            <translation>status</translation>
        </message>
        <message>
            <source>age_jours</source>
            <translation>age (days)</translation>
        </message>
        <message>
            <source>posee_par</source>
            <translation>asked by</translation>
        </message>
        <message>
            <source>derniere_activite</source>
            <translation>last activity</translation>
        </message>
        <message>
            <source>attendus</source>
            <translation>expected</translation>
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
            <translation>Comment</translation>
        </message>
        <message>
            <source>G</source>
            <translation>B</translation>
        </message>
        <message>
            <source>I</source>
            <translation>I</translation>
        </message>
        <message>
            <source>S</source>
            <translation>U</translation>
        </message>
        <message>
            <source>•</source>
            <translation>•</translation>
        </message>
        <message>
            <source>Lien</source>
            <translation>Link</translation>
        </message>
        <message>
            <source>Adresse du lien (http, https ou mailto), vide pour l'ôter :</source>
            <translation>Link address (http, https or mailto), empty to remove it:</translation>
        </message>
        <message>
            <source>« %1 » n'est pas une adresse http, https ou mailto.</source>
            <translation>“%1” is not an http, https or mailto address.</translation>
        </message>
        <message>
            <source>Gras (%1)</source>
            <translation>Bold (%1)</translation>
        </message>
        <message>
            <source>Italique (%1)</source>
            <translation>Italic (%1)</translation>
        </message>
        <message>
            <source>Souligné (%1)</source>
            <translation>Underline (%1)</translation>
        </message>
        <message>
            <source>Liste à puces (%1)</source>
            <translation>Bulleted list (%1)</translation>
        </message>
        <message>
            <source>Lien sur la sélection (%1)</source>
            <translation>Link on the selection (%1)</translation>
        </message>
        <message>
            <source>Aligner à gauche</source>
            <translation>Align left</translation>
        </message>
        <message>
            <source>Aligner à droite</source>
            <translation>Align right</translation>
        </message>
        <message>
            <source>Centrer</source>
            <translation>Centre</translation>
        </message>
        <message>
            <source>Justifier</source>
            <translation>Justify</translation>
        </message>
        <message>
            <source>Ce commentaire est très long : il est montré en texte brut, sans mise en forme.</source>
            <translation>This comment is very long: it is shown as plain text, without formatting.</translation>
        </message>
        <message>
            <source>Une de ses lignes dépasse %1 caractères : il ne peut pas être modifié ici, et ses longues lignes sont coupées à l'affichage.</source>
            <translation>One of its lines is longer than %1 characters: it cannot be edited here, and its long lines are cut on screen.</translation>
        </message>
    </context>
    <context>
        <name>ThematiqueDialog</name>
        <message>
            <source>Choisir les thématiques</source>
            <translation>Choose the themes</translation>
        </message>
        <message>
            <source>Cochez les thématiques du protocole (%1 coche ou décoche la ligne choisie).</source>
            <translation>Tick the protocol's themes (%1 ticks or unticks the current line).</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>cnu</source>
            <translation>CNU</translation>
        </message>
        <message>
            <source>absente de la table</source>
            <translation>not in the table</translation>
        </message>
        <message>
            <source>Cette thématique n'est plus dans la table des thématiques : décochez-la pour l'enlever du protocole.</source>
            <translation>This theme is no longer in the table of themes: untick it to take it off the protocol.</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Garder les thématiques cochées (%1)</source>
            <translation>Keep the themes ticked (%1)</translation>
        </message>
        <message>
            <source>Annuler</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Laisser les thématiques telles qu'elles étaient (%1)</source>
            <translation>Leave the themes as they were (%1)</translation>
        </message>
    </context>
    <context>
        <name>ThematiqueFieldWidget</name>
        <message>
            <source>Choisir les thématiques dans la liste</source>
            <translation>Choose the themes from the list</translation>
        </message>
        <message>
            <source>Lecture des thématiques</source>
            <translation>Reading the themes</translation>
        </message>
        <message>
            <source>Thématiques</source>
            <translation>Themes</translation>
        </message>
        <message>
            <source>Les thématiques n'ont pas pu être lues.</source>
            <translation>The themes could not be read.</translation>
        </message>
    </context>
    <context>
        <name>TrailValues</name>
        <message>
            <source>#%1 (inconnu)</source>
            <translation>#%1 (unknown)</translation>
        </message>
        <message>
            <source>oui</source>
            <translation>yes</translation>
        </message>
        <message>
            <source>non</source>
            <translation>no</translation>
        </message>
    </context>
    <context>
        <name>UserDirectory</name>
        <message>
            <source>Les suivis et l'historique seront enregistrés sous le nom « %1 » et l'utilisateur %2.</source>
            <translation>Follow-ups and history will be recorded under the name “%1” and user %2.</translation>
        </message>
        <message>
            <source>Les utilisateurs n'ont pas pu être lus (%1).</source>
            <translation>The users could not be read (%1).</translation>
        </message>
        <message>
            <source>Aucun utilisateur ne porte le nom « %1 », et ce compte ne peut pas en créer (%2).</source>
            <translation>No user has the name “%1”, and this account cannot add one (%2).</translation>
        </message>
    </context>
    <context>
        <name>UserManager</name>
        <message>
            <source>Form</source>
            <translation>Form</translation>
        </message>
        <message>
            <source>Vous êtes</source>
            <translation>You are</translation>
        </message>
        <message>
            <source>nom</source>
            <translation>name</translation>
        </message>
        <message>
            <source>groupes</source>
            <translation>groups</translation>
        </message>
        <message>
            <source>suivi</source>
            <translation>followed</translation>
        </message>
        <message>
            <source>table</source>
            <translation>table</translation>
        </message>
        <message>
            <source>id</source>
            <translation>count</translation>
        </message>
        <message>
            <source>réessayer</source>
            <translation>try again</translation>
        </message>
        <message>
            <source>Votre page n'a pas pu être lue : %1</source>
            <translation>Your page could not be read: %1</translation>
        </message>
        <message>
            <source>Lecture de votre page</source>
            <translation>Reading your page</translation>
        </message>
        <message>
            <source>vos tâches</source>
            <translation>your tasks</translation>
        </message>
        <message>
            <source>Les fiches que vous suivez dont des champs sont en erreur ou à faire</source>
            <translation>The records you follow whose fields are in error or still to do</translation>
        </message>
        <message>
            <source>fiche</source>
            <translation>record</translation>
        </message>
        <message>
            <source>en erreur</source>
            <translation>in error</translation>
        </message>
        <message>
            <source>à faire</source>
            <translation>to do</translation>
        </message>
        <message>
            <source>Les questions non fermées que vous avez posées, et celles sur les fiches de vos centres (le centre, ses patients, son personnel), chacune comptée une fois</source>
            <translation>The questions not closed that you asked, and those on your centres' records (the centre, its patients, its staff), each counted once</translation>
        </message>
        <message>
            <source>questions</source>
            <translation>questions</translation>
        </message>
        <message>
            <source>questions ouvertes</source>
            <translation>open questions</translation>
        </message>
        <message>
            <source>0</source>
            <translation>0</translation>
        </message>
        <message>
            <source>répondues</source>
            <translation>answered</translation>
        </message>
        <message>
            <source>Les groupes du serveur dont votre compte est membre</source>
            <translation>The server groups your account is a member of</translation>
        </message>
        <message>
            <source>utilisateur local</source>
            <translation>local user</translation>
        </message>
    </context>
    <context>
        <name>WaitNotice</name>
        <message>
            <source>annuler</source>
            <translation>cancel</translation>
        </message>
    </context>
    <context>
        <name>WindowWork</name>
        <message>
            <source>Attente du serveur</source>
            <translation>Waiting for the server</translation>
        </message>
        <message>
            <source>ne plus attendre</source>
            <translation>stop waiting</translation>
        </message>
        <message>
            <source>%1… (%2 s)
Ce qui a été saisi est gardé.</source>
            <translation>%1… (%2 s)
What you typed is kept.</translation>
        </message>
        <message>
            <source>%1 : abandon… (%2 s)
Ce qui a été saisi est gardé.</source>
            <translation>%1: giving up… (%2 s)
What you typed is kept.</translation>
        </message>
    </context>
    <context>
        <name>openOrTell</name>
        <message>
            <source>Ouverture impossible</source>
            <translation>Cannot open</translation>
        </message>
    </context>
</TS>
