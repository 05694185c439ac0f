<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>BaseWindow</name>
    <message>
        <source>Score graph</source>
        <translation>Graphique des scores</translation>
    </message>
    <message>
        <source>Depth graph</source>
        <translation>Graphique des profondeurs</translation>
    </message>
    <message>
        <source>Elapse graph</source>
        <translation>Graphique des temps</translation>
    </message>
    <message>
        <source>Nodes graph</source>
        <translation>Graphique des nœuds</translation>
    </message>
    <message>
        <source>Speed graph</source>
        <translation>Graphique des vitesses</translation>
    </message>
    <message>
        <source>TbHits graph</source>
        <translation>Graphique des accès aux tables</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>Disposition %1</translation>
    </message>
    <message>
        <source>Theme %1</source>
        <translation>Thème %1</translation>
    </message>
    <message>
        <source>Light mode after dark mode</source>
        <translation>Mode clair après le mode sombre</translation>
    </message>
    <message>
        <source>Light modes will take full effect after reloading the program</source>
        <translation>Le mode clair prendra tout son effet au prochain démarrage du programme</translation>
    </message>
    <message>
        <source>Engine info</source>
        <translation>Infos du moteur</translation>
    </message>
    <message>
        <source>PV board</source>
        <translation>Échiquier de variante</translation>
    </message>
    <message>
        <source>Tournament</source>
        <translation>Tournoi</translation>
    </message>
    <message>
        <source>Tournament Result</source>
        <translation>Résultat du tournoi</translation>
    </message>
    <message>
        <source>Local Network</source>
        <translation>Réseau local</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Pendule</translation>
    </message>
    <message>
        <source>Strings, stats</source>
        <translation>Textes, statistiques</translation>
    </message>
    <message>
        <source>Engine log</source>
        <translation>Journal du moteur</translation>
    </message>
    <message>
        <source>Playing games</source>
        <translation>Parties en cours</translation>
    </message>
    <message>
        <source>Moves</source>
        <translation>Coups</translation>
    </message>
    <message>
        <source>Books/Egtb</source>
        <translation>Livres/Tables de finales</translation>
    </message>
    <message>
        <source>Coach</source>
        <translation>Entraîneur</translation>
    </message>
    <message>
        <source>Internet Chess Server</source>
        <translation>Serveur d'échecs sur Internet</translation>
    </message>
    <message>
        <source>Lichess bots</source>
        <translation>Bots Lichess</translation>
    </message>
    <message>
        <source>Voskar Chess Analysis</source>
        <translation>Analyse Voskar</translation>
    </message>
    <message>
        <source>Image viewer %1</source>
        <translation>Visionneuse d'images %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Copy PGN</source>
        <translation>Copier le PGN</translation>
    </message>
    <message>
        <source>Copy FEN</source>
        <translation>Copier le FEN</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <translation>Copier l'image</translation>
    </message>
    <message>
        <source>Database/Book</source>
        <translation>Base de données/Livre</translation>
    </message>
    <message>
        <source>View databases, opening books</source>
        <translation>Voir les bases de données, les livres d'ouvertures</translation>
    </message>
    <message>
        <source>Opening</source>
        <translation>Ouverture</translation>
    </message>
    <message>
        <source>View Opening Book</source>
        <translation>Voir le livre d'ouvertures</translation>
    </message>
    <message>
        <source>Edit Board</source>
        <translation>Éditer l'échiquier</translation>
    </message>
    <message>
        <source>Edit board</source>
        <translation>Éditer l'échiquier</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Go first</source>
        <translation>Aller au début</translation>
    </message>
    <message>
        <source>go first</source>
        <translation>aller au début</translation>
    </message>
    <message>
        <source>Go previous</source>
        <translation>Coup précédent</translation>
    </message>
    <message>
        <source>go previous</source>
        <translation>coup précédent</translation>
    </message>
    <message>
        <source>Go next</source>
        <translation>Coup suivant</translation>
    </message>
    <message>
        <source>go next</source>
        <translation>coup suivant</translation>
    </message>
    <message>
        <source>Go last</source>
        <translation>Aller à la fin</translation>
    </message>
    <message>
        <source>go last</source>
        <translation>aller à la fin</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Tourner</translation>
    </message>
    <message>
        <source>rotate board</source>
        <translation>tourner l'échiquier</translation>
    </message>
    <message>
        <source>Auto Play</source>
        <translation>Lecture automatique</translation>
    </message>
    <message>
        <source>auto play</source>
        <translation>lecture automatique</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>paramètres</translation>
    </message>
    <message>
        <source>New Tour</source>
        <translation>Nouveau tournoi</translation>
    </message>
    <message>
        <source>Create tournament</source>
        <translation>Créer un tournoi</translation>
    </message>
    <message>
        <source>New Tournament</source>
        <translation>Nouveau tournoi</translation>
    </message>
    <message>
        <source>Save Theme &amp;&amp; Layout</source>
        <translation>Enregistrer thème &amp;&amp; disposition</translation>
    </message>
    <message>
        <source>Save theme and layout</source>
        <translation>Enregistrer le thème et la disposition</translation>
    </message>
    <message>
        <source>Analysis On The Fly</source>
        <translation>Analyse à la volée</translation>
    </message>
    <message>
        <source>Analyse on the fly. Hold the shift key when clicking to setup</source>
        <translation>Analyser à la volée. Maintenez Maj en cliquant pour régler</translation>
    </message>
    <message>
        <source>Stop Analysis</source>
        <translation>Arrêter l'analyse</translation>
    </message>
    <message>
        <source>Open PGN from URL</source>
        <translation>Ouvrir un PGN depuis une adresse web</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Exclusive Moves</source>
        <translation>Coups exclusifs</translation>
    </message>
    <message>
        <source>Move Now</source>
        <translation>Jouer maintenant</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Jouer</translation>
    </message>
    <message>
        <source>Takeback</source>
        <translation>Reprendre le coup</translation>
    </message>
    <message>
        <source>New game</source>
        <translation>Nouvelle partie</translation>
    </message>
    <message>
        <source>Create a new game</source>
        <translation>Créer une nouvelle partie</translation>
    </message>
    <message>
        <source>Create Database</source>
        <translation>Créer une base de données</translation>
    </message>
    <message>
        <source>Book tools</source>
        <translation>Outils de livres</translation>
    </message>
    <message>
        <source>Create Opening books, tools</source>
        <translation>Créer des livres d'ouvertures, outils</translation>
    </message>
    <message>
        <source>View Book</source>
        <translation>Voir le livre</translation>
    </message>
    <message>
        <source>View opening book</source>
        <translation>Voir le livre d'ouvertures</translation>
    </message>
    <message>
        <source>Add game</source>
        <translation>Ajouter la partie</translation>
    </message>
    <message>
        <source>Add current game to an opening book</source>
        <translation>Ajouter la partie en cours à un livre d'ouvertures</translation>
    </message>
    <message>
        <source>Add current game to a database</source>
        <translation>Ajouter la partie en cours à une base de données</translation>
    </message>
    <message>
        <source>Xiangqi</source>
        <translation>Xiangqi</translation>
    </message>
    <message>
        <source>Jeiqi</source>
        <translation>Jieqi</translation>
    </message>
    <message>
        <source>Chess</source>
        <translation>Échecs</translation>
    </message>
    <message>
        <source>Chess960</source>
        <translation>Échecs960</translation>
    </message>
    <message>
        <source>CXQ</source>
        <translation>CXQ</translation>
    </message>
    <message>
        <source>Club Xiangqi</source>
        <translation>Club Xiangqi</translation>
    </message>
    <message>
        <source>GameVH</source>
        <translation>GameVH</translation>
    </message>
    <message>
        <source>Game VH</source>
        <translation>Game VH</translation>
    </message>
    <message>
        <source>MoveSky</source>
        <translation>MoveSky</translation>
    </message>
    <message>
        <source>Thien thien tuong ky</source>
        <translation>Thien thien tuong ky</translation>
    </message>
    <message>
        <source>Kydao</source>
        <translation>Kydao</translation>
    </message>
    <message>
        <source>Reserve1</source>
        <translation>Réserve1</translation>
    </message>
    <message>
        <source>ServerReserve2</source>
        <translation>Serveur réserve 2</translation>
    </message>
    <message>
        <source>ServerReserve3</source>
        <translation>Serveur réserve 3</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Vider le menu</translation>
    </message>
    <message>
        <source>Benchmark/Cmd</source>
        <translation>Banc d'essai/Commande</translation>
    </message>
    <message>
        <source>Benchmark or command</source>
        <translation>Banc d'essai ou commande</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>ServerConnect</source>
        <translation>Connexion au serveur</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactif</translation>
    </message>
    <message>
        <source>Analyse</source>
        <translation>Analyser</translation>
    </message>
    <message>
        <source>Play for one side</source>
        <translation>Jouer pour un camp</translation>
    </message>
    <message>
        <source>Swap players</source>
        <translation>Échanger les joueurs</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Téléchargement</translation>
    </message>
    <message>
        <source>Download engines, data</source>
        <translation>Télécharger des moteurs, des données</translation>
    </message>
    <message>
        <source>New Tab</source>
        <translation>Nouvel onglet</translation>
    </message>
    <message>
        <source>New Game Tab</source>
        <translation>Nouvel onglet de partie</translation>
    </message>
    <message>
        <source>Copy EPD position</source>
        <translation>Copier la position EPD</translation>
    </message>
    <message>
        <source>Copy the current position as EPD to clipboard</source>
        <translation>Copier la position actuelle en EPD dans le presse-papiers</translation>
    </message>
    <message>
        <source>Flip On/Off All Docks</source>
        <translation>Afficher/masquer tous les panneaux</translation>
    </message>
    <message>
        <source>Show/hide all docks</source>
        <translation>Afficher/masquer tous les panneaux</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Fermer l'onglet</translation>
    </message>
    <message>
        <source>Close current tab</source>
        <translation>Fermer l'onglet actuel</translation>
    </message>
    <message>
        <source>Plain Color</source>
        <translation>Couleur unie</translation>
    </message>
    <message>
        <source>Theme Color</source>
        <translation>Thème couleur unie</translation>
    </message>
    <message>
        <source>Wood</source>
        <translation>Bois</translation>
    </message>
    <message>
        <source>Theme Wood</source>
        <translation>Thème bois</translation>
    </message>
    <message>
        <source>Marble</source>
        <translation>Marbre</translation>
    </message>
    <message>
        <source>Theme Marble</source>
        <translation>Thème marbre</translation>
    </message>
    <message>
        <source>Light Green</source>
        <translation>Vert clair</translation>
    </message>
    <message>
        <source>Theme Green</source>
        <translation>Thème vert</translation>
    </message>
    <message>
        <source>Ocean</source>
        <translation>Océan</translation>
    </message>
    <message>
        <source>Theme Ocean</source>
        <translation>Thème océan</translation>
    </message>
    <message>
        <source>Talkchess Workbench</source>
        <translation>Atelier Talkchess</translation>
    </message>
    <message>
        <source>Theme Talkchess Workbench</source>
        <translation>Thème atelier Talkchess</translation>
    </message>
    <message>
        <source>Light Marble</source>
        <translation>Marbre clair</translation>
    </message>
    <message>
        <source>Nature</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>Theme Nature</source>
        <translation>Thème nature</translation>
    </message>
    <message>
        <source>Light Red</source>
        <translation>Rouge clair</translation>
    </message>
    <message>
        <source>Theme Light Red</source>
        <translation>Thème rouge clair</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Default menu color</source>
        <translation>Couleur de menu par défaut</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Light menu color</source>
        <translation>Couleur de menu claire</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Dark menu color</source>
        <translation>Couleur de menu sombre</translation>
    </message>
    <message>
        <source>Playing games</source>
        <translation>Parties en cours</translation>
    </message>
    <message>
        <source>Show all playing games</source>
        <translation>Afficher toutes les parties en cours</translation>
    </message>
    <message>
        <source>Recent Tournaments</source>
        <translation>Tournois récents</translation>
    </message>
    <message>
        <source>Load, save, delete tournaments</source>
        <translation>Charger, enregistrer, supprimer des tournois</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Nulle</translation>
    </message>
    <message>
        <source>Draw/offer draw</source>
        <translation>Nulle/proposer la nulle</translation>
    </message>
    <message>
        <source>Resign</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Resign/Abort</source>
        <translation>Abandonner/annuler</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>Vidage</translation>
    </message>
    <message>
        <source>Perft</source>
        <translation>Perft</translation>
    </message>
    <message>
        <source>Computing perft</source>
        <translation>Calcul du perft</translation>
    </message>
    <message>
        <source>Copy UCI position</source>
        <translation>Copier la position UCI</translation>
    </message>
    <message>
        <source>Copy board as a UCI position</source>
        <translation>Copier l'échiquier comme position UCI</translation>
    </message>
    <message>
        <source>Compute Opening Book</source>
        <translation>Calculer un livre d'ouvertures</translation>
    </message>
    <message>
        <source>create opening book by computing</source>
        <translation>créer un livre d'ouvertures par le calcul</translation>
    </message>
    <message>
        <source>Stone</source>
        <translation>Pierre</translation>
    </message>
    <message>
        <source>Theme stone</source>
        <translation>Thème pierre</translation>
    </message>
    <message>
        <source>Metallic</source>
        <translation>Métallique</translation>
    </message>
    <message>
        <source>Theme Metallic</source>
        <translation>Thème métallique</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Or</translation>
    </message>
    <message>
        <source>Theme Gold</source>
        <translation>Thème or</translation>
    </message>
    <message>
        <source>Demo</source>
        <translation>Démo</translation>
    </message>
    <message>
        <source>Create a simple, infinite tournament</source>
        <translation>Créer un tournoi simple et sans fin</translation>
    </message>
    <message>
        <source>New Human Game</source>
        <translation>Nouvelle partie humaine</translation>
    </message>
    <message>
        <source>New human-human game</source>
        <translation>Nouvelle partie humain contre humain</translation>
    </message>
    <message>
        <source>Theme Dark</source>
        <translation>Thème sombre</translation>
    </message>
    <message>
        <source>Old Magazines</source>
        <translation>Vieux magazines</translation>
    </message>
    <message>
        <source>Theme Old Magazines</source>
        <translation>Thème vieux magazines</translation>
    </message>
    <message>
        <source>Old Paper</source>
        <translation>Vieux papier</translation>
    </message>
    <message>
        <source>Theme Old Paper</source>
        <translation>Thème vieux papier</translation>
    </message>
    <message>
        <source>Analyse/Analyse On The Fly</source>
        <translation>Analyser/Analyser à la volée</translation>
    </message>
    <message>
        <source>Analyse and Analyse On The Fly</source>
        <translation>Analyser et analyser à la volée</translation>
    </message>
    <message>
        <source>Show All Panel Title Bars</source>
        <translation>Afficher les barres de titre des panneaux</translation>
    </message>
    <message>
        <source>On/Off title bars of all panel</source>
        <translation>Activer/désactiver les barres de titre de tous les panneaux</translation>
    </message>
    <message>
        <source>Backup files</source>
        <translation>Fichiers de sauvegarde</translation>
    </message>
    <message>
        <source>A dialogbox to view, load backup files of tournaments</source>
        <translation>Une fenêtre pour voir et charger les sauvegardes des tournois</translation>
    </message>
    <message>
        <source>Copy EPD game</source>
        <translation>Copier la partie en EPD</translation>
    </message>
    <message>
        <source>Copy all positions as a list of EPD from the current game to clipboard</source>
        <translation>Copier toutes les positions de la partie en cours en liste EPD dans le presse-papiers</translation>
    </message>
    <message>
        <source>Results journal</source>
        <translation>Journal des résultats</translation>
    </message>
    <message>
        <source>The saved runs of Test positions, to load one again</source>
        <translation>Les passages enregistrés de Positions de test, pour en recharger un</translation>
    </message>
    <message>
        <source>Test positions</source>
        <translation>Positions de test</translation>
    </message>
    <message>
        <source>Test positions/suite with an EPD file</source>
        <translation>Tester des positions/une suite d'un fichier EPD</translation>
    </message>
    <message>
        <source>Delete All Games</source>
        <translation>Supprimer toutes les parties</translation>
    </message>
    <message>
        <source>Reset All Games To Reuse</source>
        <translation>Réinitialiser toutes les parties pour les rejouer</translation>
    </message>
    <message>
        <source>Shuffle All Games</source>
        <translation>Mélanger toutes les parties</translation>
    </message>
    <message>
        <source>Edit JSON File</source>
        <translation>Éditer le fichier JSON</translation>
    </message>
    <message>
        <source>Export All Played Games to PGN</source>
        <translation>Exporter toutes les parties jouées en PGN</translation>
    </message>
    <message>
        <source>Copy PGN of all Played Games</source>
        <translation>Copier le PGN de toutes les parties jouées</translation>
    </message>
    <message>
        <source>Remove moves' info</source>
        <translation>Effacer les infos des coups</translation>
    </message>
    <message>
        <source>Remove computer info, comments of all moves</source>
        <translation>Effacer les infos de l'ordinateur et les commentaires de tous les coups</translation>
    </message>
    <message>
        <source>No Castling</source>
        <translation>Sans roque</translation>
    </message>
    <message>
        <source>No Castling chess</source>
        <translation>Échecs sans roque</translation>
    </message>
    <message>
        <source>Edit current tournament</source>
        <translation>Éditer le tournoi en cours</translation>
    </message>
    <message>
        <source>New human vs human</source>
        <translation>Nouvelle partie humain contre humain</translation>
    </message>
    <message>
        <source>Create new tab and game of human vs human</source>
        <translation>Créer un onglet et une partie humain contre humain</translation>
    </message>
    <message>
        <source>Save Board Image As</source>
        <translation>Enregistrer l'image de l'échiquier sous</translation>
    </message>
    <message>
        <source>Save Board Image to PNG file</source>
        <translation>Enregistrer l'image de l'échiquier en PNG</translation>
    </message>
    <message>
        <source>Save Game As Animated GIF</source>
        <translation>Enregistrer la partie en GIF animé</translation>
    </message>
    <message>
        <source>Save To Database</source>
        <translation>Enregistrer dans une base de données</translation>
    </message>
    <message>
        <source>Save to database, create if it is not exist</source>
        <translation>Enregistrer dans une base de données, la créer si elle n'existe pas</translation>
    </message>
    <message>
        <source>View Tournament Database</source>
        <translation>Voir la base de données du tournoi</translation>
    </message>
    <message>
        <source>View tournament database</source>
        <translation>Voir la base de données du tournoi</translation>
    </message>
    <message>
        <source>Game Download</source>
        <translation>Téléchargement de parties</translation>
    </message>
    <message>
        <source>Download games from Lichess</source>
        <translation>Télécharger des parties de Lichess</translation>
    </message>
    <message>
        <source>Syzygy Info</source>
        <translation>Infos Syzygy</translation>
    </message>
    <message>
        <source>Show info of Syzygy files</source>
        <translation>Afficher les infos des fichiers Syzygy</translation>
    </message>
    <message>
        <source>Puzzle Generator</source>
        <translation>Générateur de problèmes</translation>
    </message>
    <message>
        <source>Electronic board...</source>
        <translation>Échiquier électronique...</translation>
    </message>
    <message>
        <source>Find and connect an electronic board over Bluetooth</source>
        <translation>Trouver et connecter un échiquier électronique par Bluetooth</translation>
    </message>
    <message>
        <source>Electronic board</source>
        <translation>Échiquier électronique</translation>
    </message>
    <message>
        <source>Demo Database</source>
        <translation>Démo de base de données</translation>
    </message>
    <message>
        <source>Auto run game by game from a database</source>
        <translation>Rejouer partie par partie d'une base de données</translation>
    </message>
    <message>
        <source>Stop Demo Database</source>
        <translation>Arrêter la démo de base de données</translation>
    </message>
    <message>
        <source>Stop running demo with a database</source>
        <translation>Arrêter la démo avec une base de données</translation>
    </message>
    <message>
        <source>Encrypt Key Management</source>
        <translation>Gestion des clés de chiffrement</translation>
    </message>
    <message>
        <source>Add/Edit Variations</source>
        <translation>Ajouter/éditer des variantes</translation>
    </message>
    <message>
        <source>Add or edit variations. The game must be human-human and not empty</source>
        <translation>Ajouter ou éditer des variantes. La partie doit être humain contre humain et non vide</translation>
    </message>
    <message>
        <source>Stop Editing Varations</source>
        <translation>Arrêter l'édition des variantes</translation>
    </message>
    <message>
        <source>Stop Editing Variations</source>
        <translation>Arrêter l'édition des variantes</translation>
    </message>
    <message>
        <source>Edit PGN tags</source>
        <translation>Éditer les en-têtes PGN</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>Menu color</source>
        <translation>Couleur des menus</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>Recent Files</source>
        <translation>Fichiers récents</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenêtres</translation>
    </message>
    <message>
        <source>Tool bars</source>
        <translation>Barres d'outils</translation>
    </message>
    <message>
        <source>Docks</source>
        <translation>Panneaux</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Langues</translation>
    </message>
    <message>
        <source>Tournaments</source>
        <translation>Tournois</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Load Save</source>
        <translation>Charger Enregistrer</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Contrôle</translation>
    </message>
</context>
<context>
    <name>SavaeThemeLayoutDlg</name>
    <message>
        <source>Save/Delete Theme and Layout</source>
        <translation>Enregistrer/supprimer thème et disposition</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Disposition</translation>
    </message>
    <message>
        <source>Index:</source>
        <translation>Numéro :</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Remove Layout %1</source>
        <translation>Supprimer la disposition %1</translation>
    </message>
    <message>
        <source>Remove Theme %1</source>
        <translation>Supprimer le thème %1</translation>
    </message>
</context>
<context>
    <name>EvalTableModel</name>
    <message>
        <source>depth</source>
        <translation>profondeur</translation>
    </message>
    <message>
        <source>multipv</source>
        <translation>multipv</translation>
    </message>
    <message>
        <source>score</source>
        <translation>score</translation>
    </message>
    <message>
        <source>time</source>
        <translation>temps</translation>
    </message>
    <message>
        <source>nodes</source>
        <translation>nœuds</translation>
    </message>
    <message>
        <source>wdl</source>
        <translation>gnp</translation>
    </message>
    <message>
        <source>tbhits</source>
        <translation>accès tables</translation>
    </message>
    <message>
        <source>nnue</source>
        <translation>nnue</translation>
    </message>
    <message>
        <source>movesleft</source>
        <translation>coups restants</translation>
    </message>
    <message>
        <source>pv</source>
        <translation>variante</translation>
    </message>
</context>
<context>
    <name>EvalTableWidget</name>
    <message>
        <source>stats</source>
        <translation>stats</translation>
    </message>
</context>
<context>
    <name>TourTableModel</name>
    <message>
        <source>status</source>
        <translation>état</translation>
    </message>
    <message>
        <source>players</source>
        <translation>joueurs</translation>
    </message>
</context>
<context>
    <name>TourViewWidget</name>
    <message>
        <source>No tournament</source>
        <translation>Aucun tournoi</translation>
    </message>
    <message>
        <source>games: %1/%3; timer: %4</source>
        <translation>parties : %1/%3 ; cadence : %4</translation>
    </message>
    <message>
        <source> Tournament completed!</source>
        <translation> Tournoi terminé !</translation>
    </message>
    <message>
        <source>Concurrency:</source>
        <translation>Simultanées :</translation>
    </message>
    <message>
        <source>#threads</source>
        <translation>#fils</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Open games</source>
        <translation>Ouvrir les parties</translation>
    </message>
    <message>
        <source>Open &amp; view</source>
        <translation>Ouvrir et suivre</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Right click for popup menu</source>
        <translation>Clic droit pour le menu</translation>
    </message>
    <message>
        <source>Stop/resume the current tournament</source>
        <translation>Arrêter ou reprendre le tournoi en cours</translation>
    </message>
    <message>
        <source>Move up selected matches</source>
        <translation>Monter les parties choisies</translation>
    </message>
    <message>
        <source>Move down selected matches</source>
        <translation>Descendre les parties choisies</translation>
    </message>
    <message>
        <source>Remove selected matches</source>
        <translation>Supprimer les parties choisies</translation>
    </message>
</context>
</TS>
